// The files kept beside a list: the deleted people, and dated copies of bytes taken out.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/result.h"
#include "record/record.h"

struct ListScan;  // cli/list_file.h

// urodziny-usuniete.dat in the list's folder: deleted records in the list's own format,
// newest last. The window program appends to it before each delete.
std::string KeptDeletedPath(const std::string& listPath);

// Appends the bytes of one or more whole records to the kept-deleted file, made (mode
// 0600) when missing: all or nothing, flushed once. The caller holds the list's lock.
Status KeepDeleted(const std::string& listPath, std::span<const uint8_t> records);

// The same, unless the kept-deleted file already ends with exactly these records: a change
// that was stopped after keeping them and before it was done keeps them only once when it
// is done again.
Status KeepDeletedOnce(const std::string& listPath, std::span<const uint8_t> records);

// The whole records of the kept-deleted file, oldest first; none when there is no file.
Result<std::vector<std::vector<uint8_t>>> ReadKept(const std::string& listPath);

// Takes entry number (from 1) out of the kept-deleted file: the rest, byte for byte, go
// to a new file beside it, which is flushed and renamed over it, so a failure leaves the
// file as it was. The caller holds the list's lock.
Status RemoveKept(const std::string& listPath, uint32_t number);

// A new file beside the list holding bytes, flushed, named after the list with kind and the
// local date and time (urodziny.dat.cut-20241231-235959; then -2, -3, ... rather than
// overwrite one), mode 0600. Gives its path.
Result<std::string> WriteDatedSideFile(const std::string& listPath, std::string_view kind,
                                       std::span<const uint8_t> bytes);

// The bytes of a cut record after the list's wholeRecords, cutBytes of them.
Result<std::string> ReadCutRecord(const std::string& listPath, uint64_t wholeRecords,
                                  uint32_t cutBytes);

// The bytes of a cut record after the list's wholeRecords, cutBytes of them, copied into a
// dated side file ("cut") before a change writes over them or cuts them off. Gives its path.
Result<std::string> KeepCutRecord(const std::string& listPath, uint64_t wholeRecords,
                                  uint32_t cutBytes);
// The warning for a scan's cut record: kept in keptIn and written over, or (keptIn empty)
// left out.
void WarnCutRecord(const std::string& listPath, const ListScan& scan, const std::string& keptIn);
