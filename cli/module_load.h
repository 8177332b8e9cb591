// The companion's optional modules: the code that needs a large library (the desktop
// notification, iCalendar) is a shared module opened only by the command that uses it, so
// that every other command starts on the C and C++ runtimes alone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "cli/result.h"

// The entry function of the module file (e.g. "solberiantus-ics.so") in this program's own
// folder (a build folder, or libexec/solberiantus/ installed), never found through a search
// path. what names the module in the failure, in the user's language ("notification"):
// status 69, with the loader's reason.
Result<void*> LoadModuleEntry(std::string_view file, const char* entry, std::string_view what);

// Status 69: the module file is of another version.
Failure OtherVersion(std::string_view what, std::string_view file);

// The module's table of functions (a struct whose first member is its version), from its
// entry function; status 69 also when the module is of another version.
template <class Module>
Result<const Module*> LoadModule(std::string_view file, const char* entry, uint32_t version,
                                 std::string_view what) {
  Result<void*> function = LoadModuleEntry(file, entry, what);
  if (!function) return function.error();
  const Module* module = reinterpret_cast<const Module* (*)()>(*function)();
  if (module == nullptr || module->version != version) return OtherVersion(what, file);
  return module;
}
