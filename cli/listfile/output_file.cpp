// A command's output: standard output, or a file replaced whole when complete.
#include "cli/listfile/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cli/listfile/file_io.h"
#include "cli/listfile/paths.h"
#include "cli/text/translate.h"

static constexpr size_t kBufferSize = 1 << 20;  // bytes gathered before a write
static constexpr int kNameAttempts = 100;       // temporary names tried before giving up

static Failure CannotCreate(const std::string& path, const std::string& reason) {
  return Failure{exit_status::kCantCreate,
                 Printf(_("%s: cannot create: %s"), path.c_str(), reason.c_str())};
}

Output::Output(int fd, std::string path, std::string temporary)
    : fd_(fd), path_(std::move(path)), temporary_(std::move(temporary)) {
  buffer_.reserve(kBufferSize + 4096);
}

// The replaced file's owner (when this runs as root: a list that root changes stays its
// owner's), then the mode.
// Mended: sync's deletes and restore run as root left the list or kept file root's own.
static bool TakeOwnerAndMode(int fd, const struct stat* replaced, mode_t mode) {
  if (replaced != nullptr && geteuid() == 0 && fchown(fd, replaced->st_uid, replaced->st_gid) != 0)
    return false;
  return fchmod(fd, mode) == 0;
}

Result<std::unique_ptr<Output>> Output::Open(const std::string& path,
                                             std::optional<mode_t> givenMode) {
  if (path.empty())
    return std::unique_ptr<Output>(new Output(STDOUT_FILENO, _("standard output"), ""));
  std::string target = path;
  mode_t mode = givenMode.value_or(0666);  // a new file without one: the umask decides
  bool replacing = false;
  struct stat info;
  if (lstat(path.c_str(), &info) == 0) {
    if (S_ISLNK(info.st_mode)) {
      char resolved[PATH_MAX];
      if (realpath(path.c_str(), resolved) != nullptr)
        target = resolved;
      else if (errno != ENOENT)
        return CannotCreate(path, std::strerror(errno));
      else
        return CannotCreate(path, _("the symbolic link leads nowhere"));
    }
    if (stat(target.c_str(), &info) == 0) {
      if (!S_ISREG(info.st_mode))
        return CannotCreate(path, _("it exists and is not a regular file"));
      if (!givenMode) mode = info.st_mode & 07777;
      replacing = true;
    }
  } else if (errno != ENOENT) {
    return CannotCreate(path, std::strerror(errno));
  }
  std::string stem = FolderOf(target) + "/." + BaseName(target) + "." + std::to_string(getpid());
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string temporary = stem + "." + std::to_string(attempt) + ".tmp";
    int fd;
    do fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 0777);
    while (fd < 0 && errno == EINTR);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return CannotCreate(path, std::strerror(errno));
    std::unique_ptr<Output> output(new Output(fd, target, temporary));
    // The umask narrowed the mode at creation; a replaced file keeps its own, a given one holds.
    if ((replacing || givenMode) && !TakeOwnerAndMode(fd, replacing ? &info : nullptr, mode))
      return CannotCreate(path, std::strerror(errno));
    return output;
  }
  return CannotCreate(path, _("no free temporary name beside it"));
}

Output::~Output() {
  if (temporary_.empty()) return;
  if (fd_ >= 0) close(fd_);
  if (!finished_) unlink(temporary_.c_str());
}

void Output::Write(std::string_view text) {
  if (buffer_.size() + text.size() < kBufferSize) {
    buffer_.append(text);
    return;
  }
  Drain();
  if (text.size() < kBufferSize)
    buffer_.append(text);
  else
    Put(text);  // a whole list at once is written from where it is, never copied
}

void Output::Put(std::string_view text) {
  if (error_ == 0 && !WriteAll(fd_, text.data(), text.size())) error_ = errno;
}

bool Output::Drain() {
  Put(buffer_);
  buffer_.clear();
  return error_ == 0;
}

Status Output::Finish() {
  auto failed = [this](const char* what, int error) {
    return SystemFailure(exit_status::kIoError, path_, what, error);
  };
  if (!Drain()) return failed(_("cannot write"), error_);
  if (temporary_.empty()) return Done{};
  if (!FlushData(fd_)) return failed(_("cannot flush"), errno);
  int closed = close(fd_);
  fd_ = -1;
  if (closed != 0) return failed(_("cannot write"), errno);
  if (rename(temporary_.c_str(), path_.c_str()) != 0) return failed(_("cannot replace"), errno);
  finished_ = true;
  if (!FlushFolder(FolderOf(path_)))
    return failed(_("written, but its folder cannot be flushed"), errno);
  return Done{};
}

Status WriteOut(std::string_view text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
    return Failure{exit_status::kIoError,
                   Printf(_("cannot write to standard output: %s"), std::strerror(errno))};
  return Done{};
}
