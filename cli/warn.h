// The companion's warnings: one line each on standard error.
#pragma once

#include <string_view>

// "solberiantus: " and the text on standard error, made printable.
void Warn(std::string_view text);
