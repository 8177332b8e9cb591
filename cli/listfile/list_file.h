// Reading the birthday list: whole records in large blocks, with the size checked.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "cli/result.h"
#include "record/record.h"

using RecordBytes = std::span<const uint8_t, kRecordSize>;

struct ListScan {
  uint32_t records = 0;        // whole records read
  uint32_t trailingBytes = 0;  // bytes after the last whole record, left out
};

// Calls visit for every whole record of the list, in order, numbered from 1 as the
// window's list numbers them. Memory stays one block, whatever the size of the list.
// A missing, unreadable or folder path: status 66, naming the path and the reason.
Result<ListScan> ScanList(const std::string& path,
                          const std::function<void(uint32_t number, RecordBytes bytes)>& visit);

// The whole of a file (a list, or a file to import); 66 naming the path and the reason when
// it cannot be read or is a folder.
Result<std::string> ReadWholeFile(const std::string& path);

// One warning on standard error when the scan left trailing bytes out.
void WarnTrailingBytes(const std::string& path, const ListScan& scan);
