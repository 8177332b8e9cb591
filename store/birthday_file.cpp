// The birthday file "urodziny.dat": fixed 774-byte records and every operation on it.
//
// Design note. The file is a headerless run of records, each laid out field by field below.
// The position is a 32-bit byte offset kept here; reads and writes go to it with pread and
// pwrite, so the descriptor's own offset never matters. The end of the file is the byte
// position compared with the size the system reports. Every primitive checks its outcome and
// hands any failure to FileError, which reports it and ends the program; nothing returns an
// error. The one departure from the old behaviour: a record write is all or nothing.
#include "store/birthday_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "platform/machine.h"
#include "platform/trace.h"

// --- the failure report

struct SiteLocation {
  FileSite site;
  uint16_t segment;
  uint16_t offset;
};

// Where each file operation is made, as the failure report names it: one code segment per
// screen, offsets in the order the calls stand in it. Rows follow the order of FileSite.
static constexpr SiteLocation kSiteLocations[] = {
    {kSiteMonthOpen,       0x0A47, 0x0136},  // month view: open before drawing a month
    {kSiteMonthRewind,     0x0A47, 0x0191},  // month view: back to record 0 for each day
    {kSiteMonthEnd,        0x0A47, 0x01B8},  // month view: end of the scan?
    {kSiteMonthRead,       0x0A47, 0x01D2},  // month view: next record of the scan
    {kSiteMonthClose,      0x0A47, 0x02E4},  // month view: close after the last day
    {kSiteBrowseOpen,      0x0B1C, 0x00A3},  // list browser: open at its start
    {kSiteBrowseEnd,       0x0B1C, 0x0175},  // list browser: does the row's record exist?
    {kSiteBrowseSeek,      0x0B1C, 0x019E},  // list browser: to the row's record
    {kSiteBrowseRead,      0x0B1C, 0x01C0},  // list browser: the row's record
    {kSiteBrowseProbeSeek, 0x0B1C, 0x028A},  // list browser: to the place after the window
    {kSiteBrowseProbeEnd,  0x0B1C, 0x029D},  // list browser: does a record follow it?
    {kSiteBrowseRewind,    0x0B1C, 0x035B},  // list browser: back to record 0 after a key
    {kSiteBrowseClose,     0x0B1C, 0x03F9},  // list browser: close on Enter or Escape
    {kSiteReadAtOpen,      0x0C02, 0x0021},  // read record n
    {kSiteReadAtSeek,      0x0C02, 0x0034},
    {kSiteReadAtRead,      0x0C02, 0x0047},
    {kSiteReadAtClose,     0x0C02, 0x0056},
    {kSiteOverwriteOpen,   0x0C02, 0x0079},  // overwrite record n
    {kSiteOverwriteSeek,   0x0C02, 0x008C},
    {kSiteOverwriteWrite,  0x0C02, 0x009F},
    {kSiteOverwriteClose,  0x0C02, 0x00AE},
    {kSiteAppendOpen,      0x0C02, 0x00D1},  // append
    {kSiteAppendSeek,      0x0C02, 0x00F8},  // to the first place past the end
    {kSiteAppendWrite,     0x0C02, 0x010B},
    {kSiteAppendClose,     0x0C02, 0x011A},
    {kSiteDeleteOpen,      0x0C02, 0x013D},  // delete record n
    {kSiteDeleteSeek,      0x0C02, 0x015A},  // to record j
    {kSiteDeleteEnd,       0x0C02, 0x0169},  // is there a record j?
    {kSiteDeleteRead,      0x0C02, 0x017C},  // record j
    {kSiteDeleteWrite,     0x0C02, 0x01A1},  // record j at place j - 1
    {kSiteDeleteTruncate,  0x0C02, 0x01CE},  // cut the file after the last kept record
    {kSiteDeleteClose,     0x0C02, 0x01DD},
    {kSiteDeleteSeekDown,  0x0C02, 0x018F},  // to place j - 1
    {kSiteDeleteSeekLast,  0x0C02, 0x01BB},  // to place j - 1 after the last move
};

static constexpr bool SiteTableSound() {
  if (std::size(kSiteLocations) != kSiteCount) return false;
  for (int i = 0; i < kSiteCount; ++i) {
    if (kSiteLocations[i].site != i) return false;
    for (int j = i + 1; j < kSiteCount; ++j)
      if (kSiteLocations[i].segment == kSiteLocations[j].segment &&
          kSiteLocations[i].offset == kSiteLocations[j].offset)
        return false;
  }
  return true;
}
static_assert(SiteTableSound(), "one row per site, in FileSite order, each its own location");

void FileError(int error, FileSite site) {
  SiteLocation at = site < kSiteCount ? kSiteLocations[site] : SiteLocation{site, 0, 0};
  int number = error < 0 || error > 999 ? 999 : error;  // three digits, whatever comes
  char report[48];
  std::snprintf(report, sizeof report, "Runtime error %03d at %04X:%04X.\r\n", number,
                unsigned{at.segment}, unsigned{at.offset});
  ConsoleWrite(report);
  ExitProgram(error);  // kept on purpose: nothing is closed or undone first
}

// --- the open file

static constexpr int kErrorMissing = 2;       // no such file
static constexpr int kErrorNoHandle = 4;      // no file handle free
static constexpr int kErrorDenied = 5;        // access denied
static constexpr int kErrorShortRead = 100;   // fewer bytes than a record before the end
static constexpr int kErrorShortWrite = 101;  // fewer bytes written than a record
static constexpr int kErrorNotOpen = 103;     // the file is not open

static char fileName[256] = "urodziny.dat";  // bound at start-up
static int handle = -1;                      // -1 while the file is closed
static uint32_t position = 0;                // byte offset, 32 bits like the record index

// The report's number for a system error.
static int ErrorNumber(int osError) {
  switch (osError) {
    case ENOENT:
    case ENOTDIR:  // a folder on the way is missing or is a file
      return kErrorMissing;
    case EMFILE:
    case ENFILE:
      return kErrorNoHandle;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:  // a folder where the file should be
      return kErrorDenied;
    case EBADF:
      return kErrorNotOpen;
    default:
      return osError;
  }
}

static void RequireOpen(FileSite site) {
  if (handle < 0) FileError(kErrorNotOpen, site);
}

void BindBirthdayFile(const char* name) {
  std::snprintf(fileName, sizeof fileName, "%s", name);
}

void OpenBirthdayFile(FileSite site) {
  Trace("FileOpen");
  if (handle >= 0) close(handle);  // opening again starts afresh instead of leaking the handle
  int fd;
  do fd = open(fileName, O_RDWR | O_CLOEXEC);  // never O_CREAT: a missing file stays missing
  while (fd < 0 && errno == EINTR);
  if (fd < 0) FileError(ErrorNumber(errno), site);
  handle = fd;
  position = 0;
}

void SeekRecord(uint32_t index, FileSite site) {
  RequireOpen(site);
  position = index * static_cast<uint32_t>(kRecordSize);  // formed in 32 bits
}

bool AtEndOfFile(FileSite site) {
  RequireOpen(site);
  struct stat info;
  // A failed size query is ignored: not at the end, so the next read says what is wrong.
  if (fstat(handle, &info) != 0) return false;
  return static_cast<uint64_t>(position) >= static_cast<uint64_t>(info.st_size);
}

void ReadRecord(BirthdayRecord* record, FileSite site) {
  RequireOpen(site);
  uint8_t bytes[kRecordSize];
  size_t got = 0;
  while (got < kRecordSize) {
    ssize_t n = pread(handle, bytes + got, kRecordSize - got, static_cast<off_t>(position) +
                                                                  static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) FileError(ErrorNumber(errno), site);
    if (n == 0) FileError(kErrorShortRead, site);
    got += static_cast<size_t>(n);
  }
  DecodeRecord(bytes, record);
  position += kRecordSize;
}

// Writes what it can of bytes at offset; returns the count and leaves errno of the failure.
static size_t WriteAt(const uint8_t* bytes, size_t count, off_t offset, int* failure) {
  size_t put = 0;
  *failure = 0;
  while (put < count) {
    ssize_t n = pwrite(handle, bytes + put, count - put, offset + static_cast<off_t>(put));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *failure = n < 0 ? errno : 0;
      break;
    }
    put += static_cast<size_t>(n);
  }
  return put;
}

void WriteRecord(const BirthdayRecord& record, FileSite site) {
  RequireOpen(site);
  uint8_t bytes[kRecordSize];
  EncodeRecord(record, bytes);
  const off_t at = static_cast<off_t>(position);

  // What the write may change: the size, and the old bytes under the new record.
  struct stat before;
  bool known = fstat(handle, &before) == 0;
  uint8_t old[kRecordSize];
  size_t oldCount = 0;
  if (known && at < before.st_size) {
    ssize_t n = pread(handle, old, kRecordSize, at);
    if (n < 0) known = false;  // nothing to put back
    else oldCount = static_cast<size_t>(n);
  }

  int failure = 0;
  if (WriteAt(bytes, kRecordSize, at, &failure) < kRecordSize) {
    // mended fault: a failed write leaves the file as it was, so a full disk cannot leave a
    // partial record that makes every later scan end with error 100
    if (known) {
      int ignored = 0;
      WriteAt(old, oldCount, at, &ignored);
      while (ftruncate(handle, before.st_size) != 0 && errno == EINTR) {
      }
    }
    bool noRoom = failure == 0 || failure == ENOSPC || failure == EFBIG || failure == EDQUOT;
    FileError(noRoom ? kErrorShortWrite : ErrorNumber(failure), site);
  }
  position += kRecordSize;
}

void TruncateAtPosition(FileSite site) {
  RequireOpen(site);
  int result;
  do result = ftruncate(handle, static_cast<off_t>(position));
  while (result != 0 && errno == EINTR);
  if (result != 0) FileError(ErrorNumber(errno), site);
}

void CloseBirthdayFile(FileSite site) {
  Trace("FileClose");
  RequireOpen(site);
  int fd = handle;
  handle = -1;
  // the descriptor is gone even when close reports an interruption
  if (close(fd) != 0 && errno != EINTR) FileError(ErrorNumber(errno), site);
}

int64_t ReadFileBytes(uint64_t offset, uint8_t* bytes, uint32_t size) {
  if (handle < 0) return -1;
  uint32_t got = 0;
  while (got < size) {
    ssize_t n = pread(handle, bytes + got, size - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;  // the end of the file
    got += static_cast<uint32_t>(n);
  }
  return got;
}

// --- composite operations

void ReadRecordAt(uint32_t index, BirthdayRecord* record) {
  Trace("ReadRecordAt", {static_cast<long>(index)});
  OpenBirthdayFile(kSiteReadAtOpen);
  SeekRecord(index, kSiteReadAtSeek);
  ReadRecord(record, kSiteReadAtRead);
  CloseBirthdayFile(kSiteReadAtClose);
}

void OverwriteRecordAt(uint32_t index, const BirthdayRecord& record) {
  Trace("OverwriteRecordAt", {static_cast<long>(index)});
  OpenBirthdayFile(kSiteOverwriteOpen);
  SeekRecord(index, kSiteOverwriteSeek);
  WriteRecord(record, kSiteOverwriteWrite);
  CloseBirthdayFile(kSiteOverwriteClose);
}

void AppendRecord(const BirthdayRecord& record) {
  Trace("AppendRecord");
  OpenBirthdayFile(kSiteAppendOpen);
  struct stat info;
  if (fstat(handle, &info) != 0) FileError(ErrorNumber(errno), kSiteAppendSeek);
  // kept on purpose: the first place at or past the end, so a 1000-byte file gets place 2
  uint64_t size = static_cast<uint64_t>(info.st_size);
  SeekRecord(static_cast<uint32_t>((size + kRecordSize - 1) / kRecordSize), kSiteAppendSeek);
  WriteRecord(record, kSiteAppendWrite);
  CloseBirthdayFile(kSiteAppendClose);
}

void DeleteRecordAt(uint32_t index, BirthdayRecord* mover) {
  Trace("DeleteRecordAt", {static_cast<long>(index)});
  OpenBirthdayFile(kSiteDeleteOpen);
  uint32_t j = index + 1;
  for (;; ++j) {  // every later record one place down, in ascending order
    SeekRecord(j, kSiteDeleteSeek);
    if (AtEndOfFile(kSiteDeleteEnd)) break;
    ReadRecord(mover, kSiteDeleteRead);
    SeekRecord(j - 1, kSiteDeleteSeekDown);
    WriteRecord(*mover, kSiteDeleteWrite);
  }
  SeekRecord(j - 1, kSiteDeleteSeekLast);
  TruncateAtPosition(kSiteDeleteTruncate);
  CloseBirthdayFile(kSiteDeleteClose);
}
