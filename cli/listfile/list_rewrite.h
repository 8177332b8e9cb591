// Rewriting the whole list at once: all or nothing, with the old bytes kept beside it. The
// caller holds the list's lock (cli/lock.h) from reading the old bytes to the end.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "cli/result.h"

// The kind in the name of the side file that keeps the old bytes.
constexpr std::string_view kRecodeSideKind = "recode";

// Writes newBytes whole to a temporary file beside the list (beside its target, when the
// list is a symbolic link, so that the link stays), with the list's mode (and owner, when
// run as root), flushes it and renames it over the list. oldBytes, the list as it was, go
// first to a side file beside it named after it with the date and time
// (urodziny.dat.recode-20250314-093000), which never replaces another. Gives the side file's path.
// On a failure the list is as it was and neither file is left (73 or 74), unless only the
// folder's flush after the rename failed: then both stand (74).
Result<std::string> RewriteList(const std::string& listPath, std::span<const uint8_t> oldBytes,
                                std::span<const uint8_t> newBytes);
