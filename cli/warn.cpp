// The companion's warnings: one line each on standard error.
#include "cli/warn.h"

#include <cstdio>
#include <string>

#include "fileio/printable_utf8.h"

void Warn(std::string_view text) {
  std::string line = "solberiantus: " + PrintableUtf8(text) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}
