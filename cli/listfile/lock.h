// The list's lock: one exclusive advisory lock on the folder that holds the list. The window
// program holds it for its whole run; the companion's writers hold it for their change.
#pragma once

#include <optional>
#include <string>

#include "cli/result.h"

// Held while it lives; the kernel releases it too when the process dies, however it dies.
class FolderLock {
 public:
  FolderLock(FolderLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FolderLock& operator=(FolderLock&&) = delete;
  FolderLock(const FolderLock&) = delete;
  ~FolderLock();

  // Takes the lock of the folder holding listPath without waiting: status 75 when a
  // window program has it, 66 when the folder cannot be opened.
  static Result<FolderLock> Take(const std::string& listPath);
  // The same when changing is true; none when it is false (a dry run, a check without repair).
  static Result<std::optional<FolderLock>> TakeIf(bool changing, const std::string& listPath);

 private:
  explicit FolderLock(int fd) : fd_(fd) {}
  int fd_;
};

// Removes the temporary files that writers of path (".NAME.PID.N.tmp", beside it or beside
// its target) left when they were killed: only those whose process is gone, since a writer
// of a file that no lock guards (an export's output, a card vdirsyncer gives sync-conflict)
// may be running beside this one.
void SweepDeadWriters(const std::string& path);
