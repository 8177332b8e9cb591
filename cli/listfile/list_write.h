// Changing the birthday list: all or nothing, flushed before it is reported done. The
// caller holds the list's lock (cli/listfile/lock.h) for the whole change.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "cli/result.h"
#include "record/record.h"

// Appends records already in their disk form, kept byte for byte (a multiple of 774), after
// the last whole record of a file of records (bytes of a cut record at its end are written
// over). If any write or the flush fails, the file is put back to its former size and bytes,
// and the failure says so (status 74). The list itself is appended to through ListChange
// (cli/listfile/list_change.h), which keeps a cut record's bytes first.
Status AppendRecordBytes(const std::string& path, std::span<const uint8_t> bytes);

// Cuts the list to size bytes and flushes it (status 74 on a failure).
Status TruncateList(const std::string& path, uint64_t size);

// An append that goes on as records come, with the same promise as AppendRecords: the
// records are written after the last whole record a block at a time, and the list stays as
// it was unless Commit succeeds (a failure, or the end without Commit, puts it back).
class ListAppend {
 public:
  // The list opened for the append: 66 when it cannot be opened or is not a regular file.
  static Result<std::unique_ptr<ListAppend>> Open(const std::string& path);
  ~ListAppend();
  ListAppend(const ListAppend&) = delete;
  ListAppend& operator=(const ListAppend&) = delete;

  // One record in its disk form; a failed write puts the list back (status 74).
  Status Add(std::span<const uint8_t, kRecordSize> record);
  // Writes the rest and flushes: only then is the append done. A failure puts it back.
  Status Commit();
  uint64_t Added() const { return added_; }

 private:
  ListAppend(std::string path, int fd, off_t size);
  Status WriteBlock();
  Status PutBack(int error);

  std::string path_;
  int fd_;
  off_t oldSize_, start_;       // the list's size, and where the append starts
  std::vector<uint8_t> under_;  // the bytes of a cut record that the append writes over
  std::unique_ptr<uint8_t[]> block_;
  size_t inBlock_ = 0;  // records in the block, not yet written
  uint64_t added_ = 0;
  bool wrote_ = false, done_ = false;
};
