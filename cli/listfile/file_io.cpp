// The companion's side of the shared file mechanics.
#include "cli/listfile/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/listfile/paths.h"
#include "cli/text/translate.h"

Status MakeFolders(const std::string& folder) {
  if (folder.empty() || folder == "/" || folder == ".") return Done{};
  struct stat info;
  if (stat(folder.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return Done{};
    return SystemFailure(exit_status::kCantCreate, folder, _("cannot make the folder"), ENOTDIR);
  }
  if (Status parent = MakeFolders(FolderOf(folder)); !parent) return parent;
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    return SystemFailure(exit_status::kCantCreate, folder, _("cannot make the folder"), errno);
  return Done{};
}

Failure SystemFailure(int status, const std::string& path, const std::string& what, int error) {
  return Failure{status, path + ": " + what + ": " + std::strerror(error)};
}
