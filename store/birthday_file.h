// The birthday file "urodziny.dat": fixed 774-byte records and every operation on it.
#pragma once

#include <cstdint>

#include "platform/short_text.h"

constexpr int kRecordSize = 774;

struct BirthdayRecord {
  ShortText firstName;
  ShortText lastName;
  ShortText nickname;
  uint16_t day;
  uint16_t month;
  uint16_t year;
};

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

// The numbers' places in the disk form: unsigned 16-bit, little-endian.
constexpr int kRecordDayAt = 768;
constexpr int kRecordMonthAt = 770;
constexpr int kRecordYearAt = 772;

// The number at a place of a record's disk form.
inline uint16_t RecordWord(const uint8_t* bytes, int at) {
  return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

void EncodeRecord(const BirthdayRecord& record, uint8_t bytes[kRecordSize]);
void DecodeRecord(const uint8_t bytes[kRecordSize], BirthdayRecord* record);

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
