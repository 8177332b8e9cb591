// The companion's commands: each in its own file, each given the words after its name.
#pragma once

#include <span>
#include <string_view>

#include "cli/result.h"

// A command's outcome: the exit status it ends with (0, or 1 for check's findings), or
// the failure that main reports.
using CommandArgs = std::span<const std::string_view>;

struct CommandInfo {
  std::string_view name;
  std::string_view synopsis;  // one line of the usage
  std::string_view help;      // what --help adds: the options and an example
  Result<int> (*run)(CommandArgs args);
};

Result<int> RunUpcoming(CommandArgs args);   // cli/commands/upcoming.cpp
Result<int> RunRemind(CommandArgs args);     // cli/commands/remind.cpp
Result<int> RunAutostart(CommandArgs args);  // cli/commands/autostart.cpp
Result<int> RunExport(CommandArgs args);
Result<int> RunImport(CommandArgs args);        // cli/commands/import.cpp
Result<int> RunRecode(CommandArgs args);        // cli/commands/recode.cpp
Result<int> RunCheck(CommandArgs args);         // cli/commands/check.cpp
Result<int> RunDeleted(CommandArgs args);       // cli/commands/deleted.cpp
Result<int> RunRestore(CommandArgs args);       // cli/commands/restore.cpp
Result<int> RunSync(CommandArgs args);          // cli/commands/sync.cpp
Result<int> RunSyncConflict(CommandArgs args);  // cli/commands/sync_conflict.cpp
Result<int> RunList(CommandArgs args);          // cli/commands/list.cpp
Result<int> RunFind(CommandArgs args);          // cli/commands/find.cpp
Result<int> RunAdd(CommandArgs args);           // cli/commands/add.cpp
Result<int> RunEdit(CommandArgs args);          // cli/commands/edit.cpp
Result<int> RunRemove(CommandArgs args);        // cli/commands/remove.cpp
