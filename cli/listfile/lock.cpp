// The list's lock: flock on the folder itself, so that it needs no file of its own.
#include "cli/listfile/lock.h"

#include <dirent.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/listfile/file_io.h"
#include "cli/listfile/paths.h"
#include "cli/listfile/side_files.h"
#include "cli/text/translate.h"

namespace {

// Whether text is digits, at least one.
bool Digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c));
  });
}

// The process number in name when it is a temporary file that a writer of the file named
// base made beside it (".BASE.PID.N.tmp", or ".BASE.sync-HASH.PID.N.tmp" for a sync state);
// none otherwise.
std::optional<long> TemporaryOf(std::string_view name, std::string_view base) {
  std::string head = "." + std::string(base) + ".";
  if (name.substr(0, head.size()) != head || name.size() < head.size() + 4 ||
      name.substr(name.size() - 4) != ".tmp")
    return std::nullopt;
  std::string_view middle = name.substr(head.size(), name.size() - head.size() - 4);
  if (middle.substr(0, 5) == "sync-" && middle.size() > 22 && middle[21] == '.' &&
      std::all_of(middle.begin() + 5, middle.begin() + 21,
                  [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
    middle.remove_prefix(22);
  size_t dot = middle.find('.');
  if (dot == std::string_view::npos || !Digits(middle.substr(0, dot)) ||
      !Digits(middle.substr(dot + 1)) || dot > 9)
    return std::nullopt;
  return std::stol(std::string(middle.substr(0, dot)));
}

// The places where the writers of path make their temporary files: beside it, and beside
// its target when it is a symbolic link (a file replaced whole is replaced at its target).
std::vector<std::pair<std::string, std::string>> WriterPlaces(const std::string& path) {
  std::vector<std::pair<std::string, std::string>> places = {{FolderOf(path), BaseName(path)}};
  char target[PATH_MAX];
  if (realpath(path.c_str(), target) != nullptr && std::string(target) != path)
    places.emplace_back(FolderOf(target), BaseName(target));
  return places;
}

// Removes the temporary files of the writers of paths for which stale says so.
void Sweep(const std::vector<std::string>& paths, const std::function<bool(long pid)>& stale) {
  for (const std::string& path : paths) {
    for (const auto& [folder, base] : WriterPlaces(path)) {
      DIR* dir = opendir(folder.c_str());
      if (dir == nullptr) continue;
      while (dirent* entry = readdir(dir))
        if (std::optional<long> pid = TemporaryOf(entry->d_name, base); pid && stale(*pid))
          unlinkat(dirfd(dir), entry->d_name, 0);
      closedir(dir);
    }
  }
}

// Removes what writers of the list killed on the way left beside it: their temporary
// files, the list's and the kept-deleted file's (beside their targets too). Only a holder
// of the lock may: every writer of the list holds it.
// Mended: a kept-deleted file that is a symbolic link kept a killed restore's temporary file beside its target.
void SweepTemporaries(const std::string& listPath) {
  Sweep({listPath, KeptDeletedPath(listPath)}, [](long) { return true; });
}

}  // namespace

FolderLock::~FolderLock() {
  if (fd_ >= 0) close(fd_);  // closing the last descriptor releases the lock
}

void SweepDeadWriters(const std::string& path) {
  Sweep({path}, [](long pid) {
    return pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
  });
}

Result<FolderLock> FolderLock::Take(const std::string& listPath) {
  std::string folder = FolderOf(listPath);
  int fd;
  bool opened = false;
  int error = LockFolder(folder.c_str(), &fd, &opened);
  // The window program's own sentence, in the user's language.
  if (error == EWOULDBLOCK)
    return Failure{exit_status::kLocked, Printf(_(SOL_HELD_ELSEWHERE), folder.c_str())};
  if (!opened)
    return SystemFailure(exit_status::kNoInput, folder, _("cannot open the list's folder"), error);
  if (error != 0) return SystemFailure(exit_status::kIoError, folder, _("cannot lock"), error);
  SweepTemporaries(listPath);
  return FolderLock(fd);
}

Result<std::optional<FolderLock>> FolderLock::TakeIf(bool changing, const std::string& listPath) {
  if (!changing) return std::optional<FolderLock>();
  Result<FolderLock> taken = Take(listPath);
  if (!taken) return taken.error();
  return std::optional<FolderLock>(std::move(*taken));
}
