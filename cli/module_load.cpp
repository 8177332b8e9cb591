// Opening a module from this program's own folder, with dlopen.
#include "cli/module_load.h"

#include <dlfcn.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cli/listfile/paths.h"
#include "cli/text/translate.h"

Result<void*> LoadModuleEntry(std::string_view file, const char* entry, std::string_view what) {
  auto unavailable = [&](const std::string& why) {
    return Failure{exit_status::kUnavailable, Printf(_("the %s module cannot be loaded: %s"),
                                                     std::string(what).c_str(), why.c_str())};
  };
  char self[PATH_MAX];
  if (realpath("/proc/self/exe", self) == nullptr)
    return unavailable(Printf(_("cannot find this program's own place: %s"), std::strerror(errno)));
  // A path with a slash: dlopen takes that file and never searches LD_LIBRARY_PATH for it.
  std::string path = FolderOf(self) + "/" + std::string(file);
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* why = dlerror();
    return unavailable(why != nullptr ? std::string(why) : path);
  }
  void* function = dlsym(module, entry);
  if (function == nullptr) return unavailable(Printf(_("%s has no %s"), path.c_str(), entry));
  return function;
}

Failure OtherVersion(std::string_view what, std::string_view file) {
  return Failure{exit_status::kUnavailable,
                 Printf(_("the %s module %s is of another version"), std::string(what).c_str(),
                        std::string(file).c_str())};
}
