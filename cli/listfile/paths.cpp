// Where things are, by the XDG base directory rules.
#include "cli/listfile/paths.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "cli/listfile/file_io.h"
#include "cli/text/translate.h"
#include "cli/warn.h"
#include "record/record.h"

// An absolute $variable, or $HOME/fallback; a relative value is not valid and is ignored.
static Result<std::string> BaseDirectory(const char* variable, std::string_view fallback) {
  const char* value = std::getenv(variable);
  if (value != nullptr && value[0] == '/') return std::string(value);
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0')
    return Failure{exit_status::kNoInput,
                   Printf(_("neither %s nor HOME is set; give the list with --file"), variable)};
  return std::string(home) + "/" + std::string(fallback);
}

Result<std::string> DefaultListPath() {
  Result<std::string> base = BaseDirectory("XDG_DATA_HOME", ".local/share");
  if (!base) return base.error();
  return *base + "/solberiantus/" + kListFileName;
}

Result<std::string> ConfigHome() { return BaseDirectory("XDG_CONFIG_HOME", ".config"); }

Result<std::string> ListPath(const std::string& fileOption) {
  if (!fileOption.empty()) return fileOption;
  return DefaultListPath();
}

std::string FolderOf(std::string_view path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

std::string BaseName(std::string_view path) {
  size_t slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string AbsolutePath(const std::string& path) {
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) != nullptr) return resolved;
  if (realpath(FolderOf(path).c_str(), resolved) != nullptr)
    return std::string(resolved) + "/" + BaseName(path);
  return path;
}

bool NoListYet(const std::string& fileOption, const std::string& path) {
  struct stat info;
  return fileOption.empty() && lstat(path.c_str(), &info) != 0 && errno == ENOENT;
}

std::string NoListYetLine(const std::string& path) {
  return Printf(_("there is no birthday list yet (%s): start the window with 'solberiantus', or "
                  "add people with 'solberiantus add' or 'solberiantus import FILE'"),
                path.c_str());
}

Status StartListIfNone(const std::string& fileOption, const std::string& path) {
  if (!NoListYet(fileOption, path)) return Done{};
  if (Status made = MakeFolders(FolderOf(path)); !made) return made;
  Descriptor list{open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)};
  if (list.fd < 0 && errno == EEXIST) return Done{};  // made meanwhile: never written over
  if (list.fd < 0 || !list.Close() || !FlushFolder(FolderOf(path)))
    return SystemFailure(exit_status::kCantCreate, path, _("cannot make the list"), errno);
  Warn(Printf(_("a new, empty birthday list: %s"), path.c_str()));
  return Done{};
}
