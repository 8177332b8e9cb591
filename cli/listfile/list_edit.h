// Changing one person where they stand, and taking one out, as the window's editor saves and
// its delete deletes. The caller holds the list's lock and has scanned it (ListChange::Open)
// from reading the old bytes to the end.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "cli/listfile/list_change.h"
#include "cli/result.h"
#include "record/record.h"

// The list (--file's, or the default one) opened for a change of person number (from 1):
// its lock taken and its records read through once, visit seeing each (as ListChange::Open).
// 66 for a default list not made yet (the failure says so) or one that cannot be read, 75
// while a window program has it, 64 when it holds no person of that number.
Result<ListChange> OpenForPerson(const std::string& fileOption, uint32_t number,
                                 const ListChange::Visit& visit = {});

// Writes record over person number (from 1) in place, as the window's save does, and
// flushes the list. old is what stands there now: when the write or the flush fails, old
// is written back and flushed, and the failure says whether that worked (74).
Status OverwritePerson(const std::string& listPath, uint32_t number,
                       std::span<const uint8_t, kRecordSize> record,
                       std::span<const uint8_t, kRecordSize> old);

// What a removal took out, and where it is kept.
struct RemovedPerson {
  std::vector<uint8_t> bytes;  // the record as it stood, byte for byte
  uint64_t keptNumber = 0;     // its number in the kept-deleted file, as restore takes it
};

// Takes person number (from 1 to the scan's records) out of the list that change scanned,
// as the window's delete does: the record, byte for byte, goes to the end of the
// kept-deleted file first (KeepDeleted); the list then holds the records before it as they
// are and every later one a place down, each as the window's decoding and encoding write
// it (zeros after its texts). A cut record at the end stays after them. The new list is
// written whole beside the old one and renamed over it. All or nothing: on any failure the
// list and the kept-deleted file are as they were (74, or 73 when the new list cannot be
// made), unless only the folder's flush after the rename failed (74, the change stands).
Result<RemovedPerson> RemovePerson(ListChange& change, uint32_t number);
