// remind: a desktop notification of the birthdays due today and in the next days.
#pragma once

#include "cli/commands.h"

Result<int> RunRemind(CommandArgs args);
