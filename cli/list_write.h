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
// The same for records already in their disk form, kept byte for byte (a multiple of 774).
Status AppendRecordBytes(const std::string& path, std::span<const uint8_t> bytes);

// Cuts the list to size bytes and flushes it (status 74 on a failure).
Status TruncateList(const std::string& path, uint64_t size);
