// Deleting people from the list as the window deletes them, each first kept in the
// kept-deleted file; the later people move down.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "cli/result.h"

// Deletes the records at indices (from 0; ascending, each once, each existing). Each is
// appended whole to the kept-deleted file first; then the list without them (and with any
// cut record at its end as it was) is written to a temporary file beside it, flushed and
// renamed over it. A failure or a kill at any point leaves the list either as it was or
// without them, never in between. The caller holds the list's lock. Status 74 on a failure.
Status DeleteRecords(const std::string& listPath, std::span<const uint32_t> indices);
