// The system calls that the companion's file changes share, each retried on EINTR.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "cli/result.h"

// A descriptor, closed however the code that opened it ends.
struct Descriptor {
  int fd = -1;
  ~Descriptor();
  // Closes it now; false with errno when the close reports a failed write (a network file
  // system may report one only there).
  bool Close();
};

// All count bytes at offset; false with errno set when the system wrote less.
bool WriteAllAt(int fd, const uint8_t* bytes, size_t count, off_t offset);
// Up to count bytes from offset into bytes, fewer (in *got) only at the end of the file.
bool ReadAllAt(int fd, uint8_t* bytes, size_t count, off_t offset, size_t* got);
// The same at the descriptor's own position, for what may be a pipe (standard output, a
// list or a file to import given as /dev/stdin).
bool WriteAll(int fd, const char* bytes, size_t count);
bool ReadAll(int fd, char* bytes, size_t count, size_t* got);
// fdatasync: the data on the disk before the change is reported done.
bool FlushData(int fd);
// fsync of a folder: a new or renamed name in it lasts only once the folder is flushed.
bool FlushFolder(const std::string& folder);

// The folder and any missing parents, new ones mode 0700; status 73 when one cannot be made
// or is not a folder.
Status MakeFolders(const std::string& folder);

// "PATH: WHAT: the system's reason", with status.
Failure SystemFailure(int status, const std::string& path, const std::string& what, int error);
