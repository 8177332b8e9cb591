// autostart: the reminder at login, on or off, through an XDG autostart entry.
#pragma once

#include <string>
#include <string_view>

#include "cli/commands.h"

Result<int> RunAutostart(CommandArgs args);

// One argument of a desktop entry's Exec key, quoted and escaped as the entry's value
// holds it; a text that an entry cannot hold (control characters, invalid UTF-8) fails.
Result<std::string> ExecArgument(std::string_view argument);
