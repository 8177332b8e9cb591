// Opening a module from this program's own folder, with dlopen.
#include "cli/module_load.h"

#include <dlfcn.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cli/listfile/paths.h"

Result<void*> LoadModuleEntry(std::string_view file, const char* entry, std::string_view what) {
  auto unavailable = [&](const std::string& why) {
    return Failure{exit_status::kUnavailable,
                   "the " + std::string(what) + " module cannot be loaded: " + why};
  };
  char self[PATH_MAX];
  if (realpath("/proc/self/exe", self) == nullptr)
    return unavailable(std::string("cannot find this program's own place: ") +
                       std::strerror(errno));
  // A path with a slash: dlopen takes that file and never searches LD_LIBRARY_PATH for it.
  std::string path = FolderOf(self) + "/" + std::string(file);
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* why = dlerror();
    return unavailable(why != nullptr ? std::string(why) : path);
  }
  void* function = dlsym(module, entry);
  if (function == nullptr) return unavailable(path + " has no " + entry);
  return function;
}
