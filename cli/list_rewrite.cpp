// Rewriting the whole list: a new file renamed over it, the old bytes kept in a side file.
#include "cli/list_rewrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "cli/paths.h"

namespace {

Failure SystemFailure(int status, const std::string& path, const std::string& what, int error) {
  return Failure{status, path + ": " + what + ": " + std::strerror(error)};
}

// All of bytes into fd, then flushed; false with errno set when not.
bool WriteAndFlush(int fd, std::span<const uint8_t> bytes) {
  size_t put = 0;
  while (put < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + put, bytes.size() - put);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    put += static_cast<size_t>(n);
  }
  int result;
  do result = fdatasync(fd);
  while (result != 0 && errno == EINTR);
  return result == 0;
}

// Gives fd the list's mode, and its owner when this runs as root (a list that root
// recodes stays its owner's).
bool TakeOwnership(int fd, const struct stat& list) {
  if (fchmod(fd, list.st_mode & 07777) != 0) return false;
  return geteuid() != 0 || fchown(fd, list.st_uid, list.st_gid) == 0;
}

// "urodziny-20250314-093000.dat" beside the list, or with "-2", "-3" ... after the time
// when that exists: created here, so never one that was there.
Result<std::string> CreateSideFile(const std::string& target, const struct stat& list,
                                   std::span<const uint8_t> bytes) {
  std::string base = BaseName(target);
  size_t dot = base.rfind('.');
  std::string stem = dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
  std::string extension = dot == std::string::npos || dot == 0 ? "" : base.substr(dot);
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string folder = FolderOf(target);
  for (int n = 1; n < 1000; ++n) {
    std::string path = folder + "/" + stem + "-" + stamp + (n == 1 ? "" : "-" + std::to_string(n)) + extension;
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return SystemFailure(exit_status::kCantCreate, path, "cannot create the copy of the old list", errno);
    bool ok = TakeOwnership(fd, list) && WriteAndFlush(fd, bytes);
    int error = errno;
    close(fd);
    if (ok) return path;
    unlink(path.c_str());
    return SystemFailure(exit_status::kIoError, path, "cannot write the copy of the old list", error);
  }
  return Failure{exit_status::kCantCreate, folder + ": too many copies of the list named " + stem + "-" + stamp};
}

void FlushFolder(const std::string& folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

Result<std::string> RewriteList(const std::string& listPath, std::span<const uint8_t> oldBytes,
                                std::span<const uint8_t> newBytes) {
  char resolved[PATH_MAX];
  if (realpath(listPath.c_str(), resolved) == nullptr)
    return SystemFailure(exit_status::kNoInput, listPath, "cannot find the list", errno);
  std::string target = resolved;
  struct stat list;
  if (stat(target.c_str(), &list) != 0) return SystemFailure(exit_status::kNoInput, target, "cannot read", errno);
  if (!S_ISREG(list.st_mode)) return Failure{exit_status::kNoInput, target + ": is not a regular file"};

  Result<std::string> side = CreateSideFile(target, list, oldBytes);
  if (!side) return side.error();
  std::string folder = FolderOf(target);
  std::string temporary = folder + "/." + BaseName(target) + ".new-XXXXXX";
  int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    int error = errno;
    unlink(side->c_str());
    return SystemFailure(exit_status::kCantCreate, folder, "cannot create the new list", error);
  }
  bool ok = TakeOwnership(fd, list) && WriteAndFlush(fd, newBytes);
  int error = errno;
  ok = close(fd) == 0 && ok;
  if (ok && rename(temporary.c_str(), target.c_str()) == 0) {
    FlushFolder(folder);
    return side;
  }
  if (ok) error = errno;
  unlink(temporary.c_str());
  unlink(side->c_str());
  return SystemFailure(exit_status::kIoError, target, "nothing was changed, the new list could not be written", error);
}
