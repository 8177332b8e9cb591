// The list's lock: flock on the folder itself, so that it needs no file of its own.
#include "cli/lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "cli/file_io.h"
#include "cli/paths.h"

FolderLock::~FolderLock() {
  if (fd_ >= 0) close(fd_);  // closing the last descriptor releases the lock
}

Result<FolderLock> FolderLock::Take(const std::string& listPath) {
  std::string folder = FolderOf(listPath);
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return SystemFailure(exit_status::kNoInput, folder, "cannot open the list's folder", errno);
  int result;
  do result = flock(fd, LOCK_EX | LOCK_NB);
  while (result != 0 && errno == EINTR);
  if (result != 0) {
    int error = errno;
    close(fd);
    if (error == EWOULDBLOCK)
      return Failure{exit_status::kLocked,
                     "the list in " + folder + " is already open in another window"};
    return SystemFailure(exit_status::kIoError, folder, "cannot lock", error);
  }
  return FolderLock(fd);
}

Result<std::optional<FolderLock>> FolderLock::TakeIf(bool changing, const std::string& listPath) {
  if (!changing) return std::optional<FolderLock>();
  Result<FolderLock> taken = Take(listPath);
  if (!taken) return taken.error();
  return std::optional<FolderLock>(std::move(*taken));
}
