// The file mechanics that the window program and the companion share: the EINTR loops,
// writes undone, flushes, the place after the last whole record, the folder lock. No
// policy: a failure is an errno, and what it means is each program's own.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

// A descriptor, closed however the code that opened it ends.
struct Descriptor {
  int fd = -1;
  ~Descriptor();
  // Closes it now; false with errno when the close reports a failed write (a network file
  // system may report one only there). Never retried: on Linux the descriptor is gone.
  bool Close();
};

// Writes what it can of count bytes at offset; gives how many went, and in *failure the
// errno that stopped it (0 when the system took no more bytes, as a full disk may).
size_t WriteAt(int fd, const uint8_t* bytes, size_t count, off_t offset, int* failure);
// All count bytes at offset; false with errno set (ENOSPC when the system took no more).
bool WriteAllAt(int fd, const uint8_t* bytes, size_t count, off_t offset);
// Up to count bytes from offset into bytes, fewer (in *got) only at the end of the file.
bool ReadAllAt(int fd, uint8_t* bytes, size_t count, off_t offset, size_t* got);
// The same at the descriptor's own position, for what may be a pipe.
bool WriteAll(int fd, const char* bytes, size_t count);
bool ReadAll(int fd, char* bytes, size_t count, size_t* got);

// A failed write at offset undone: the old bytes that stood there written back, and the
// file cut to its old size. False when either could not be done.
bool PutBack(int fd, off_t offset, const uint8_t* old, size_t oldCount, off_t oldSize);
// ftruncate, retried on EINTR; false with errno.
bool CutTo(int fd, off_t size);

// fdatasync: the data on the disk before a change is reported done.
bool FlushData(int fd);
// fsync of a folder: a new or renamed name in it lasts only once the folder is flushed.
bool FlushFolder(const std::string& folder);

// Where an append goes: after the last whole record of a file of size bytes, so that a
// cut record at its end is written over rather than built upon.
constexpr off_t AfterWholeRecords(off_t size, size_t recordSize) {
  return size - size % static_cast<off_t>(recordSize);
}

// The lock of one list's folder: flock on the folder itself, exclusive, without waiting,
// held while *fd stays open and released by the kernel however the holder ends. 0 with
// *fd set; else the errno: EWOULDBLOCK when another holds it, others from opening or
// locking (with *fd -1; *opened, when given, says whether the folder could be opened).
int LockFolder(const char* folder, int* fd, bool* opened = nullptr);

// Marks a sentence the companion says in the user's language: its message template takes
// the sentence from here. The window program says it as written.
#define SOL_SENTENCE(text) text

// What both programs say when another holds the lock, %s the folder made printable.
#define SOL_HELD_ELSEWHERE SOL_SENTENCE("the list in %s is already open in another window")

// SOL_HELD_ELSEWHERE as written, for printableFolder.
std::string HeldElsewhere(const std::string& printableFolder);

// A test seam for both programs: after bytes more bytes, one write fails with EIO and the
// ones after it go through again. Negative: no fault.
void FailWritesAfter(int64_t bytes);
