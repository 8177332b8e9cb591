// The DOS file runtime behind the birthday file: one open file of 774-byte records, a 32-bit
// byte position, and the one failure path. Called by store/ and by the screens' scans in app/.
#pragma once

#include <cstdint>

#include "fileio/file_io.h"
#include "record/record.h"

// Where a call stands in the program, as the failure report names it: segment and offset.
struct CodeLocation {
  uint16_t segment;
  uint16_t offset;
};

// For the tables of call sites: no two rows alike, so every call has its own location.
template <int N>
constexpr bool DistinctLocations(const CodeLocation (&rows)[N]) {
  for (int i = 0; i < N; ++i)
    for (int j = i + 1; j < N; ++j)
      if (rows[i].segment == rows[j].segment && rows[i].offset == rows[j].offset) return false;
  return true;
}

// Binds the file's name; nothing is opened.
void BindBirthdayFile(const char* name);

// Every failure ends the program through FileError, naming the location of the call.
void OpenBirthdayFile(CodeLocation at);
void SeekRecord(uint32_t index, CodeLocation at);
bool AtEndOfFile(CodeLocation at);
void ReadRecord(BirthdayRecord* record, CodeLocation at);
void WriteRecord(const BirthdayRecord& record, CodeLocation at);
void TruncateAtPosition(CodeLocation at);
void CloseBirthdayFile(CodeLocation at);
// The open file's size in bytes.
uint64_t FileBytes(CodeLocation at);
// A change that would write at or past byte 2^32 (end is its end) fails like a full disk
// (101) before anything is written: the 32-bit position would wrap to the file's start.
void RequireFittingPositions(uint64_t end, CodeLocation at);
// Appends the open file's record at index, byte for byte, to the file name (made 0600 when
// missing) after its last whole record, all or nothing and flushed. A failure ends the
// program through FileError as a write of the open file would; nothing is traced.
void CopyRecordToFile(uint32_t index, const char* name, CodeLocation at);

constexpr int kErrorShortRead = 100;  // fewer bytes than a record before the end

// For the delete's block moves, at the position as the primitives: ReadRecords reads up to
// count whole records into bytes and returns how many, fewer only where the file ends or a
// read fails; *failure is then 0 (the whole records end there), 100 (part of a record
// follows) or the report's number of the failed read, for the caller to report once it has
// written what came before. WriteRecords writes count whole records, old holding what the
// file has under them now; all or nothing for each record: a failure puts back the one it
// was writing, keeps those before it and ends the program through FileError. Both move the
// position past what they did.
uint32_t ReadRecords(uint8_t* bytes, uint32_t count, int* failure, CodeLocation at);
void WriteRecords(const uint8_t* bytes, const uint8_t* old, uint32_t count, CodeLocation at);

// For the tests alone, as a disk that fails once, FailWritesAfter (fileio/file_io.h): the
// write that would pass that many more bytes of the file's writes stops there and fails
// with an I/O error.

// For the month view's pass, the whole open file at no more cost than one read of it: look is
// handed its bytes as far as its size was at the call, mapped into memory a window at a
// time, in order; each window but the last is a whole number of records, and the position
// does not move. look returns false to stop. LookAtFileBytes returns true when look saw every
// byte and never stopped; false when look stopped, when the file cannot be mapped (it is not
// a plain file) or when a page of it cannot be read (a failing disk, or another program cut
// the file short meanwhile). Such a page stops look at the load that meets it, so look
// touches the bytes only with loads and plain copies, and keeps what it counts in statics.
// Nothing is reported: the caller falls back to the primitives, which report it.
bool LookAtFileBytes(bool (*look)(const uint8_t* bytes, uint64_t offset, uint64_t count));

// "Runtime error NNN at XXXX:XXXX." and CR LF on standard output, then exit with the number.
[[noreturn]] void FileError(int error, CodeLocation at);
