// The DOS file runtime behind the birthday file: open, seek, end of file, read, write,
// truncate, close, and the failure report with its exit.
//
// Design note. The position is a 32-bit byte offset kept here; reads and writes go to it with
// pread and pwrite, so the descriptor's own offset never matters. The end of the file is the
// byte position compared with the size the system reports. Every primitive checks its outcome
// and hands any failure to FileError, which reports it and ends the program; nothing returns
// an error. The departures from the old behaviour: a record write is all or nothing, a
// change is flushed to the disk before the file is closed, and no change is made at a
// position that does not fit in 32 bits (the position the program means is kept beside the
// 32-bit one, in 64 bits, to tell).
//
// Beside the primitives, the month view's pass reads nothing: it looks at the file mapped
// into memory, a window at a time. A mapped page that cannot be read raises a bus error
// instead of failing a call; while the pass looks, a handler turns such an error inside the
// window into the end of the look, and the primitives then meet the failure as a read would.
#include "platform/dos_file.h"

#include <fcntl.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "fileio/file_io.h"
#include "platform/machine.h"
#include "platform/trace.h"
#include "record/record.h"

// --- the failure report

void FileError(int error, CodeLocation at) {
  int number = error < 0 || error > 999 ? 999 : error;  // three digits, whatever comes
  char report[48];
  std::snprintf(report, sizeof report, "Runtime error %03d at %04X:%04X.\r\n", number,
                unsigned{at.segment}, unsigned{at.offset});
  ConsoleWrite(report);
  ExitProgram(error);  // Kept on purpose: nothing is closed or undone first.
}

// --- the open file

static constexpr int kErrorMissing = 2;       // no such file
static constexpr int kErrorNoHandle = 4;      // no file handle free
static constexpr int kErrorDenied = 5;        // access denied
static constexpr int kErrorShortWrite = 101;  // fewer bytes written than a record
static constexpr int kErrorNotOpen = 103;     // the file is not open

static char fileName[256] = {};  // bound at start-up; kListFileName until then
static int handle = -1;          // -1 while the file is closed
static uint32_t position = 0;    // byte offset, 32 bits like the record index
static uint64_t meant = 0;       // the same offset without the 32-bit wrap
static bool changed = false;     // written or cut since the open: flush at the close
static constexpr uint64_t kPositionLimit = uint64_t{1} << 32;  // the first offset 32 bits miss

// The report's number for a system error.
static int ErrorNumber(int osError) {
  switch (osError) {
    case ENOENT:
    case ENOTDIR:  // a folder on the way is missing or is a file
      return kErrorMissing;
    case EMFILE:
    case ENFILE: return kErrorNoHandle;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:  // a folder where the file should be
      return kErrorDenied;
    case EBADF: return kErrorNotOpen;
    default: return osError;
  }
}

static void RequireOpen(CodeLocation at) {
  if (handle < 0) FileError(kErrorNotOpen, at);
}

void BindBirthdayFile(const char* name) { std::snprintf(fileName, sizeof fileName, "%s", name); }

void OpenBirthdayFile(CodeLocation at) {
  Trace("FileOpen");
  if (handle >= 0) close(handle);  // opening again starts afresh instead of leaking the handle
  int fd;
  const char* name = fileName[0] != '\0' ? fileName : kListFileName;
  do fd = open(name, O_RDWR | O_CLOEXEC);  // never O_CREAT: a missing file stays missing
  while (fd < 0 && errno == EINTR);
  if (fd < 0) FileError(ErrorNumber(errno), at);
  handle = fd;
  position = 0;
  meant = 0;
  changed = false;
}

void SeekRecord(uint32_t index, CodeLocation at) {
  RequireOpen(at);
  position = index * static_cast<uint32_t>(kRecordSize);  // formed in 32 bits
  meant = uint64_t{index} * kRecordSize;
}

void RequireFittingPositions(uint64_t end, CodeLocation at) {
  // Mended: a change past 4 GiB no longer wraps and silently overwrites a record near the start.
  if (end > kPositionLimit) FileError(kErrorShortWrite, at);
}

bool AtEndOfFile(CodeLocation at) {
  RequireOpen(at);
  struct stat info;
  // A failed size query is ignored: not at the end, so the next read says what is wrong.
  if (fstat(handle, &info) != 0) return false;
  return static_cast<uint64_t>(position) >= static_cast<uint64_t>(info.st_size);
}

void ReadRecord(BirthdayRecord* record, CodeLocation at) {
  RequireOpen(at);
  uint8_t bytes[kRecordSize];
  size_t got = 0;
  while (got < kRecordSize) {
    ssize_t n = pread(handle, bytes + got, kRecordSize - got,
                      static_cast<off_t>(position) + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) FileError(ErrorNumber(errno), at);
    if (n == 0) FileError(kErrorShortRead, at);
    got += static_cast<size_t>(n);
  }
  DecodeRecord(bytes, record);
  position += kRecordSize;
  meant += kRecordSize;
}

// The report's number for a failed write: no room (a full disk, the file-size limit, a
// quota) is 101, as a short write; any other failure is the system's.
static int WriteErrorNumber(int failure) {
  bool noRoom = failure == 0 || failure == ENOSPC || failure == EFBIG || failure == EDQUOT;
  return noRoom ? kErrorShortWrite : ErrorNumber(failure);
}

void WriteRecord(const BirthdayRecord& record, CodeLocation at) {
  RequireOpen(at);
  RequireFittingPositions(meant + kRecordSize, at);
  changed = true;
  uint8_t bytes[kRecordSize];
  EncodeRecord(record, bytes);
  const off_t offset = static_cast<off_t>(position);

  // What the write may change: the size, and the old bytes under the new record.
  struct stat before;
  bool known = fstat(handle, &before) == 0;
  uint8_t old[kRecordSize];
  size_t oldCount = 0;
  if (known && offset < before.st_size) {
    ssize_t n = pread(handle, old, kRecordSize, offset);
    if (n < 0)
      known = false;  // nothing to put back
    else
      oldCount = static_cast<size_t>(n);
  }

  int failure = 0;
  if (WriteAt(handle, bytes, kRecordSize, offset, &failure) < kRecordSize) {
    // Mended: a failed write leaves the file as it was, so no torn record ends later scans (100).
    if (known) PutBack(handle, offset, old, oldCount, before.st_size);
    FileError(WriteErrorNumber(failure), at);
  }
  position += kRecordSize;
  meant += kRecordSize;
}

uint32_t ReadRecords(uint8_t* bytes, uint32_t count, int* failure, CodeLocation at) {
  RequireOpen(at);
  uint64_t want = uint64_t{count} * kRecordSize, got = 0;
  *failure = 0;
  while (got < want) {
    ssize_t n = pread(handle, bytes + got, static_cast<size_t>(want - got),
                      static_cast<off_t>(position + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) *failure = ErrorNumber(errno);
    if (n <= 0) break;
    got += static_cast<uint64_t>(n);
  }
  if (*failure == 0 && got % kRecordSize != 0) *failure = kErrorShortRead;
  uint32_t whole = static_cast<uint32_t>(got / kRecordSize);
  position += whole * static_cast<uint32_t>(kRecordSize);
  meant += uint64_t{whole} * kRecordSize;
  return whole;
}

void WriteRecords(const uint8_t* bytes, const uint8_t* old, uint32_t count, CodeLocation at) {
  RequireOpen(at);
  uint64_t size = uint64_t{count} * kRecordSize;
  RequireFittingPositions(meant + size, at);
  changed = true;
  const off_t offset = static_cast<off_t>(position);
  struct stat before;
  bool known = fstat(handle, &before) == 0;
  int failure = 0;
  size_t put = WriteAt(handle, bytes, static_cast<size_t>(size), offset, &failure);
  if (put < size) {
    // As WriteRecord, record by record: the one being written is put back as it was, and
    // the file's size with it; the whole ones before it stay written.
    size_t kept = put - put % kRecordSize;
    off_t from = offset + static_cast<off_t>(kept);
    if (known) {
      PutBack(handle, from, old + kept, put - kept, std::max<off_t>(from, before.st_size));
    } else {
      int ignored = 0;
      WriteAt(handle, old + kept, put - kept, from, &ignored);
    }
    FileError(WriteErrorNumber(failure), at);
  }
  position += static_cast<uint32_t>(size);
  meant += size;
}

void TruncateAtPosition(CodeLocation at) {
  RequireOpen(at);
  RequireFittingPositions(meant, at);
  changed = true;
  if (!CutTo(handle, static_cast<off_t>(position))) FileError(ErrorNumber(errno), at);
}

void CloseBirthdayFile(CodeLocation at) {
  Trace("FileClose");
  RequireOpen(at);
  int fd = handle;
  handle = -1;
  // Mended: a change is on the disk before the close, so a power cut cannot lose a finished save.
  if (changed && !FlushData(fd)) {
    int failure = errno;
    close(fd);
    FileError(WriteErrorNumber(failure), at);
  }
  // the descriptor is gone even when close reports an interruption
  if (close(fd) != 0 && errno != EINTR) FileError(ErrorNumber(errno), at);
}

// Up to size bytes of the open file from byte offset, fewer only at its end; the position
// does not move. -1 on any failure, with errno set.
static int64_t ReadFileBytes(uint64_t offset, uint8_t* bytes, uint32_t size) {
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

// --- the file mapped, for the month view's pass

static constexpr uint64_t kViewBytes =
    uint64_t{65536} * kRecordSize;  // whole records, whole pages up to 64 KiB

static sigjmp_buf viewFault;
static const uint8_t* volatile viewStart = nullptr;  // the window look is in, while it is
static volatile size_t viewLength = 0;
static struct sigaction busBefore;

// A page of the window that cannot be read ends look there. Any other bus error is not ours:
// the handler before is put back and the load, made again, meets it as it would have.
static void OnViewFault(int, siginfo_t* info, void*) {
  const uint8_t* at = static_cast<const uint8_t*>(info->si_addr);
  const uint8_t* start = viewStart;
  if (start != nullptr && at >= start && at < start + viewLength) siglongjmp(viewFault, 1);
  sigaction(SIGBUS, &busBefore, nullptr);
}

// The window and the handler, undone however look ends, an exception included.
struct ViewGuard {
  void* window = MAP_FAILED;
  size_t length = 0;

  void Unmap() {
    viewStart = nullptr;
    if (window != MAP_FAILED) munmap(window, length);
    window = MAP_FAILED;
  }
  ~ViewGuard() {
    Unmap();
    sigaction(SIGBUS, &busBefore, nullptr);
  }
};

bool LookAtFileBytes(bool (*look)(const uint8_t* bytes, uint64_t offset, uint64_t count)) {
  struct stat info;
  if (handle < 0 || fstat(handle, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  uint64_t size = static_cast<uint64_t>(info.st_size);
  struct sigaction onFault {};
  onFault.sa_sigaction = OnViewFault;
  onFault.sa_flags = SA_SIGINFO;
  sigemptyset(&onFault.sa_mask);
  if (sigaction(SIGBUS, &onFault, &busBefore) != 0) return false;
  ViewGuard guard;
  for (uint64_t offset = 0; offset < size; offset += kViewBytes) {
    guard.length = static_cast<size_t>(std::min(kViewBytes, size - offset));
    guard.window = mmap(nullptr, guard.length, PROT_READ, MAP_SHARED | MAP_POPULATE, handle,
                        static_cast<off_t>(offset));
    if (guard.window == MAP_FAILED) return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(guard.window);
    viewLength = guard.length;
    viewStart = bytes;
    if (sigsetjmp(viewFault, 1) != 0) return false;  // a page that cannot be read
    if (!look(bytes, offset, guard.length)) return false;
    guard.Unmap();
  }
  return true;
}

uint64_t FileBytes(CodeLocation at) {
  RequireOpen(at);
  struct stat info;
  if (fstat(handle, &info) != 0) FileError(ErrorNumber(errno), at);
  return static_cast<uint64_t>(info.st_size);
}

void CopyRecordToFile(uint32_t index, const char* name, CodeLocation at) {
  RequireOpen(at);
  uint8_t bytes[kRecordSize];
  int64_t got = ReadFileBytes(uint64_t{index} * kRecordSize, bytes, kRecordSize);
  if (got < 0) FileError(ErrorNumber(errno), at);
  if (got < kRecordSize) FileError(kErrorShortRead, at);

  int fd;
  bool made = true;
  do fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  while (fd < 0 && errno == EINTR);
  if (fd < 0 && errno == EEXIST) {
    made = false;
    do fd = open(name, O_WRONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
  }
  if (fd < 0) FileError(ErrorNumber(errno), at);
  struct stat before;
  if (fstat(fd, &before) != 0) {
    int failure = errno;
    close(fd);
    FileError(ErrorNumber(failure), at);
  }
  off_t end = AfterWholeRecords(before.st_size, kRecordSize);
  int failure = 0;
  bool done = WriteAt(fd, bytes, kRecordSize, end, &failure) == kRecordSize;
  if (done && !FlushData(fd)) {
    done = false;
    failure = errno;
  }
  if (!done) {  // all or nothing: the file back to its size
    CutTo(fd, before.st_size);
    FlushData(fd);
    close(fd);
    FileError(WriteErrorNumber(failure), at);
  }
  close(fd);
  if (made) FlushFolder(".");  // the new name lasts once the folder is flushed too
}
