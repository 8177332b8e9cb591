// The file mechanics that both programs share, each system call retried on EINTR.
#include "fileio/file_io.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

static int64_t writesBeforeFault = -1;  // FailWritesAfter's budget; negative: no fault

void FailWritesAfter(int64_t bytes) { writesBeforeFault = bytes; }

Descriptor::~Descriptor() {
  if (fd >= 0) close(fd);
}

bool Descriptor::Close() {
  int closing = fd;
  fd = -1;
  return close(closing) == 0;
}

size_t WriteAt(int fd, const uint8_t* bytes, size_t count, off_t offset, int* failure) {
  size_t put = 0;
  *failure = 0;
  while (put < count) {
    size_t chunk = count - put;
    if (writesBeforeFault >= 0 && chunk > static_cast<uint64_t>(writesBeforeFault)) {
      chunk = static_cast<size_t>(writesBeforeFault);
      if (chunk == 0) {  // the fault: this write fails, the next ones go through
        writesBeforeFault = -1;
        *failure = EIO;
        break;
      }
    }
    ssize_t n = pwrite(fd, bytes + put, chunk, offset + static_cast<off_t>(put));
    if (n > 0 && writesBeforeFault >= 0) writesBeforeFault -= n;
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *failure = n < 0 ? errno : 0;
      break;
    }
    put += static_cast<size_t>(n);
  }
  return put;
}

bool WriteAllAt(int fd, const uint8_t* bytes, size_t count, off_t offset) {
  int failure = 0;
  if (WriteAt(fd, bytes, count, offset, &failure) == count) return true;
  errno = failure != 0 ? failure : ENOSPC;
  return false;
}

// The retry loop of the reads: step(done) moves the bytes from done on and gives the
// system call's result.
template <class Step>
static bool ReadLoop(size_t count, size_t* got, Step step) {
  for (*got = 0; *got < count;) {
    ssize_t n = step(*got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    *got += static_cast<size_t>(n);
  }
  return true;
}

bool ReadAllAt(int fd, uint8_t* bytes, size_t count, off_t offset, size_t* got) {
  return ReadLoop(count, got, [&](size_t done) {
    return pread(fd, bytes + done, count - done, offset + static_cast<off_t>(done));
  });
}

bool WriteAll(int fd, const char* bytes, size_t count) {
  for (size_t put = 0; put < count;) {
    ssize_t n = write(fd, bytes + put, count - put);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    put += static_cast<size_t>(n);
  }
  return true;
}

bool ReadAll(int fd, char* bytes, size_t count, size_t* got) {
  return ReadLoop(count, got, [&](size_t done) { return read(fd, bytes + done, count - done); });
}

bool CutTo(int fd, off_t size) {
  int result;
  do result = ftruncate(fd, size);
  while (result != 0 && errno == EINTR);
  return result == 0;
}

bool PutBack(int fd, off_t offset, const uint8_t* old, size_t oldCount, off_t oldSize) {
  int ignored = 0;
  bool rewritten = WriteAt(fd, old, oldCount, offset, &ignored) == oldCount;
  return CutTo(fd, oldSize) && rewritten;
}

bool FlushData(int fd) {
  int result;
  do result = fdatasync(fd);
  while (result != 0 && errno == EINTR);
  return result == 0;
}

bool FlushFolder(const std::string& folder) {
  Descriptor dir{open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (dir.fd < 0) return false;
  int result;
  do result = fsync(dir.fd);
  while (result != 0 && errno == EINTR);
  return result == 0;
}

int LockFolder(const char* folder, int* fd, bool* opened) {
  do *fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  while (*fd < 0 && errno == EINTR);
  if (opened != nullptr) *opened = *fd >= 0;
  if (*fd < 0) return errno;
  int result;
  do result = flock(*fd, LOCK_EX | LOCK_NB);
  while (result != 0 && errno == EINTR);
  if (result == 0) return 0;
  int error = errno;
  close(*fd);
  *fd = -1;
  return error;
}

std::string HeldElsewhere(const std::string& printableFolder) {
  std::string sentence = SOL_HELD_ELSEWHERE;
  return sentence.replace(sentence.find("%s"), 2, printableFolder);
}
