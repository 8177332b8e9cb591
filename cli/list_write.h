// Changing the birthday list: all or nothing, flushed before it is reported done. The
// caller holds the list's lock (cli/lock.h) for the whole change.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "cli/result.h"
#include "record/record.h"

// Appends the records after the last whole record of the list (bytes of a cut record at
// its end are written over). If any write or the flush fails, the list is put back to its
// former size and bytes, and the failure says so (status 74).
Status AppendRecords(const std::string& path, std::span<const BirthdayRecord> records);

// Writes record over the one at index (from 0), which must exist; on a failure the old
// bytes are put back (status 74).
Status OverwriteRecord(const std::string& path, uint32_t index, const BirthdayRecord& record);
