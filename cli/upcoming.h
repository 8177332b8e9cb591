// upcoming: the birthdays from today through N days later.
#pragma once

#include "cli/commands.h"

Result<int> RunUpcoming(CommandArgs args);
