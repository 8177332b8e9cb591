// The birthday file "urodziny.dat": fixed 774-byte records and every operation on it.
#pragma once

#include <cstdint>

#include "record/record.h"

// The places in the program that make a file operation; each has its own location in
// the failure report (the table is in birthday_file.cpp).
enum FileSite : uint8_t {
  kSiteMonthOpen,
  kSiteMonthRewind,
  kSiteMonthEnd,
  kSiteMonthRead,
  kSiteMonthClose,
  kSiteBrowseOpen,
  kSiteBrowseEnd,
  kSiteBrowseSeek,
  kSiteBrowseRead,
  kSiteBrowseProbeSeek,
  kSiteBrowseProbeEnd,
  kSiteBrowseRewind,
  kSiteBrowseClose,
  kSiteReadAtOpen,
  kSiteReadAtSeek,
  kSiteReadAtRead,
  kSiteReadAtClose,
  kSiteOverwriteOpen,
  kSiteOverwriteSeek,
  kSiteOverwriteWrite,
  kSiteOverwriteClose,
  kSiteAppendOpen,
  kSiteAppendSeek,
  kSiteAppendWrite,
  kSiteAppendClose,
  kSiteDeleteOpen,
  kSiteDeleteSeek,
  kSiteDeleteEnd,
  kSiteDeleteRead,
  kSiteDeleteWrite,
  kSiteDeleteTruncate,
  kSiteDeleteClose,
  kSiteDeleteSeekDown,
  kSiteDeleteSeekLast,
  kSiteCount
};

// Binds the file's name; nothing is opened.
void BindBirthdayFile(const char* name);

// Primitive operations; every failure ends the program through FileError.
void OpenBirthdayFile(FileSite site);
void SeekRecord(uint32_t index, FileSite site);
bool AtEndOfFile(FileSite site);
void ReadRecord(BirthdayRecord* record, FileSite site);
void WriteRecord(const BirthdayRecord& record, FileSite site);
void TruncateAtPosition(FileSite site);
void CloseBirthdayFile(FileSite site);

// For the month view's block scan (store/month_scan.cpp): up to size bytes of the open file
// from byte offset, fewer only at its end; the position does not move. -1 on any failure,
// which is not reported: the caller falls back to the primitives, which report it.
int64_t ReadFileBytes(uint64_t offset, uint8_t* bytes, uint32_t size);

// Composite operations: each opens the file, does its work and closes it.
void ReadRecordAt(uint32_t index, BirthdayRecord* record);
void OverwriteRecordAt(uint32_t index, const BirthdayRecord& record);
void AppendRecord(const BirthdayRecord& record);
void DeleteRecordAt(uint32_t index, BirthdayRecord* mover);

// "Runtime error NNN at XXXX:XXXX." and CR LF on standard output, then exit with the number.
[[noreturn]] void FileError(int error, FileSite site);
