// Rewriting the whole list: a new file renamed over it, the old bytes kept in a side file.
#include "cli/list_rewrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "cli/file_io.h"
#include "cli/paths.h"
#include "cli/side_files.h"

// Gives fd the list's mode, and its owner when this runs as root (a list that root
// recodes stays its owner's).
static bool TakeOwnership(int fd, const struct stat& list) {
  if (fchmod(fd, list.st_mode & 07777) != 0) return false;
  return geteuid() != 0 || fchown(fd, list.st_uid, list.st_gid) == 0;
}

Result<std::string> RewriteList(const std::string& listPath, std::span<const uint8_t> oldBytes,
                                std::span<const uint8_t> newBytes) {
  char resolved[PATH_MAX];
  if (realpath(listPath.c_str(), resolved) == nullptr)
    return SystemFailure(exit_status::kNoInput, listPath, "cannot find the list", errno);
  std::string target = resolved;  // a symbolic link stays: its target is what is replaced
  struct stat list;
  if (stat(target.c_str(), &list) != 0) return SystemFailure(exit_status::kNoInput, target, "cannot read", errno);
  if (!S_ISREG(list.st_mode)) return Failure{exit_status::kNoInput, target + ": is not a regular file"};

  Result<std::string> side = WriteDatedSideFile(target, kRecodeSideKind, oldBytes);
  if (!side) return side.error();
  std::string folder = FolderOf(target);
  std::string temporary = folder + "/." + BaseName(target) + ".new-XXXXXX";
  Descriptor file{mkostemp(temporary.data(), O_CLOEXEC)};
  if (file.fd < 0) {
    int error = errno;
    unlink(side->c_str());
    return SystemFailure(exit_status::kCantCreate, folder, "cannot create the new list", error);
  }
  bool written = TakeOwnership(file.fd, list) && WriteAllAt(file.fd, newBytes.data(), newBytes.size(), 0) &&
                 FlushData(file.fd);
  int error = errno;
  if (written && rename(temporary.c_str(), target.c_str()) == 0) {
    FlushFolder(folder);
    return side;
  }
  if (written) error = errno;
  unlink(temporary.c_str());
  unlink(side->c_str());
  return SystemFailure(exit_status::kIoError, target, "nothing was changed, the new list could not be written", error);
}
