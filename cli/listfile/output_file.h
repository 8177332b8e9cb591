// Where a command's output goes: standard output, or a file that is replaced only when the
// new one is complete and flushed.
#pragma once

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "cli/result.h"

class Output {
 public:
  // Standard output when path is empty. Otherwise a new temporary file beside path (beside
  // its target when path is a symbolic link, so the link stays), made with O_EXCL, with
  // mode when given, else the mode of the file it replaces or, for a new one, the umask's;
  // a replaced file's owner stays when this runs as root. Status 73 when it cannot be made.
  static Result<std::unique_ptr<Output>> Open(const std::string& path,
                                              std::optional<mode_t> mode = std::nullopt);
  // The temporary file is removed unless Finish succeeded.
  ~Output();
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  // Buffered; a failure is kept and reported by Finish.
  void Write(std::string_view text);
  // Writes what is buffered; for a file, flushes it (fdatasync), renames it over path and
  // flushes the folder. Any failure on the way: status 74, and path as it was.
  Status Finish();
  // Whether the new file stands at path (Finish got past the rename, even if it failed after).
  bool InPlace() const { return finished_; }

 private:
  Output(int fd, std::string path, std::string temporary);
  bool Drain();
  void Put(std::string_view text);

  int fd_;
  std::string path_;       // where the output goes; "standard output" for fd 1
  std::string temporary_;  // the file being written, empty for standard output
  std::string buffer_;
  int error_ = 0;  // the first write's errno, 0 while all is well
  bool finished_ = false;
};

// Text on standard output, flushed; a failure to write is an I/O error (74).
Status WriteOut(std::string_view text);
