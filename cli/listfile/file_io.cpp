// The system calls that the companion's file changes share.
#include "cli/listfile/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/listfile/paths.h"

Descriptor::~Descriptor() {
  if (fd >= 0) close(fd);
}

bool Descriptor::Close() {
  int closing = fd;
  fd = -1;
  return close(closing) == 0;  // never retried: on Linux the descriptor is gone even on EINTR
}

// The retry loops of the writes and of the reads: step(done) moves the bytes from done on
// and gives the system call's result.
template <class Step>
static bool WriteLoop(size_t count, Step step) {
  for (size_t put = 0; put < count;) {
    ssize_t n = step(put);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    put += static_cast<size_t>(n);
  }
  return true;
}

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

bool WriteAllAt(int fd, const uint8_t* bytes, size_t count, off_t offset) {
  return WriteLoop(count, [&](size_t done) {
    return pwrite(fd, bytes + done, count - done, offset + static_cast<off_t>(done));
  });
}

bool ReadAllAt(int fd, uint8_t* bytes, size_t count, off_t offset, size_t* got) {
  return ReadLoop(count, got, [&](size_t done) {
    return pread(fd, bytes + done, count - done, offset + static_cast<off_t>(done));
  });
}

bool WriteAll(int fd, const char* bytes, size_t count) {
  return WriteLoop(count, [&](size_t done) { return write(fd, bytes + done, count - done); });
}

bool ReadAll(int fd, char* bytes, size_t count, size_t* got) {
  return ReadLoop(count, got, [&](size_t done) { return read(fd, bytes + done, count - done); });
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

Status MakeFolders(const std::string& folder) {
  if (folder.empty() || folder == "/" || folder == ".") return Done{};
  struct stat info;
  if (stat(folder.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return Done{};
    return SystemFailure(exit_status::kCantCreate, folder, "cannot make the folder", ENOTDIR);
  }
  if (Status parent = MakeFolders(FolderOf(folder)); !parent) return parent;
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    return SystemFailure(exit_status::kCantCreate, folder, "cannot make the folder", errno);
  return Done{};
}

Failure SystemFailure(int status, const std::string& path, const std::string& what, int error) {
  return Failure{status, path + ": " + what + ": " + std::strerror(error)};
}
