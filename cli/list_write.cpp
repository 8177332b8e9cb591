// Changing the birthday list: all or nothing, flushed before it is reported done.
//
// Design note. A change writes only at the end of the list or over one record, so the
// bytes that it may change are known before it starts: the file's size and the bytes
// under the new ones. They are kept in memory; when a write or the flush fails, they are
// written back and the size restored, then flushed, so the list on disk is as it was.
#include "cli/list_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "cli/file_io.h"

namespace {

// The list opened for a change, closed however the change ends.
class OpenList {
 public:
  explicit OpenList(const std::string& path) : path_(path) {
    do fd_ = open(path.c_str(), O_RDWR | O_CLOEXEC);  // never O_CREAT: the list must exist
    while (fd_ < 0 && errno == EINTR);
  }
  ~OpenList() {
    if (fd_ >= 0) close(fd_);
  }
  OpenList(const OpenList&) = delete;
  OpenList& operator=(const OpenList&) = delete;

  int fd() const { return fd_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  int fd_;
};

// Writes bytes at offset and flushes; on a failure puts back old (the bytes that were
// there) and the size, and reports the failure.
Status ChangeBytes(const OpenList& list, off_t offset, std::span<const uint8_t> bytes,
                   off_t oldSize) {
  std::vector<uint8_t> old(bytes.size());
  size_t oldCount = 0;
  if (offset < oldSize && !ReadAllAt(list.fd(), old.data(), old.size(), offset, &oldCount))
    return SystemFailure(exit_status::kIoError, list.path(), "cannot read", errno);
  if (WriteAllAt(list.fd(), bytes.data(), bytes.size(), offset) && FlushData(list.fd())) return Done{};
  int error = errno;
  bool restored = WriteAllAt(list.fd(), old.data(), oldCount, offset);
  while (ftruncate(list.fd(), oldSize) != 0) {
    if (errno != EINTR) {
      restored = false;
      break;
    }
  }
  restored = FlushData(list.fd()) && restored;
  return SystemFailure(exit_status::kIoError, list.path(),
                       restored ? "nothing was changed, the write failed"
                                : "the write failed and the list could not be put back",
                       error);
}

Result<off_t> SizeOf(const OpenList& list) {
  struct stat info;
  if (fstat(list.fd(), &info) != 0)
    return SystemFailure(exit_status::kIoError, list.path(), "cannot read its size", errno);
  if (!S_ISREG(info.st_mode))
    return Failure{exit_status::kNoInput, list.path() + ": is not a regular file"};
  return info.st_size;
}

}  // namespace

Status AppendRecords(const std::string& path, std::span<const BirthdayRecord> records) {
  std::vector<uint8_t> bytes(records.size() * kRecordSize);
  for (size_t i = 0; i < records.size(); ++i) EncodeRecord(records[i], bytes.data() + i * kRecordSize);
  return AppendRecordBytes(path, bytes);
}

Status AppendRecordBytes(const std::string& path, std::span<const uint8_t> bytes) {
  OpenList list(path);
  if (list.fd() < 0) return SystemFailure(exit_status::kNoInput, path, "cannot open", errno);
  Result<off_t> size = SizeOf(list);
  if (!size) return size.error();
  if (bytes.empty()) return Done{};
  off_t end = *size - *size % kRecordSize;  // after the last whole record
  return ChangeBytes(list, end, bytes, *size);
}

Status TruncateList(const std::string& path, uint64_t size) {
  OpenList list(path);
  if (list.fd() < 0) return SystemFailure(exit_status::kNoInput, path, "cannot open", errno);
  int result;
  do result = ftruncate(list.fd(), static_cast<off_t>(size));
  while (result != 0 && errno == EINTR);
  if (result != 0 || !FlushData(list.fd()))
    return SystemFailure(exit_status::kIoError, path, "cannot cut it to its whole records", errno);
  return Done{};
}
