// Changing the birthday list: all or nothing, flushed before it is reported done.
//
// Design note. A change writes only at the end of the list, so the bytes that it may
// change are known before it starts: the file's size and the bytes of a cut record under
// the new ones. They are kept in memory; when a write or the flush fails, they are written
// back and the size restored, then flushed, so the list on disk is as it was. An append
// writes its records a block at a time as they come, and is done only once flushed.
#include "cli/listfile/list_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "cli/listfile/file_io.h"
#include "cli/text/translate.h"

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

}  // namespace

Status AppendRecordBytes(const std::string& path, std::span<const uint8_t> bytes) {
  Result<std::unique_ptr<ListAppend>> append = ListAppend::Open(path);
  if (!append) return append.error();
  for (size_t at = 0; at + kRecordSize <= bytes.size(); at += kRecordSize)
    if (Status added = (*append)->Add(bytes.subspan(at).first<kRecordSize>()); !added) return added;
  return (*append)->Commit();
}

Result<std::unique_ptr<ListAppend>> ListAppend::Open(const std::string& path) {
  int fd;
  do fd = open(path.c_str(), O_RDWR | O_CLOEXEC);  // never O_CREAT: the list must exist
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return SystemFailure(exit_status::kNoInput, path, _("cannot open"), errno);
  struct stat info;
  if (fstat(fd, &info) != 0) {
    int error = errno;
    close(fd);
    return SystemFailure(exit_status::kIoError, path, _("cannot read its size"), error);
  }
  if (!S_ISREG(info.st_mode)) {
    close(fd);
    return Failure{exit_status::kNoInput, Printf(_("%s: is not a regular file"), path.c_str())};
  }
  return std::unique_ptr<ListAppend>(new ListAppend(path, fd, info.st_size));
}

ListAppend::ListAppend(std::string path, int fd, off_t size)
    : path_(std::move(path)), fd_(fd), oldSize_(size), start_(size - size % kRecordSize) {}

ListAppend::~ListAppend() {
  if (wrote_ && !done_) (void)PutBack(0);
  close(fd_);
}

Status ListAppend::Add(std::span<const uint8_t, kRecordSize> record) {
  if (!block_) {
    // The bytes it may change are known before the first write: the cut record's, kept.
    under_.resize(static_cast<size_t>(oldSize_ - start_));
    size_t got = 0;
    if (!under_.empty() && !ReadAllAt(fd_, under_.data(), under_.size(), start_, &got))
      return SystemFailure(exit_status::kIoError, path_, _("cannot read"), errno);
    under_.resize(got);
    block_ = std::make_unique_for_overwrite<uint8_t[]>(size_t{kBlockRecords} * kRecordSize);
  }
  std::memcpy(block_.get() + inBlock_ * kRecordSize, record.data(), kRecordSize);
  ++inBlock_;
  ++added_;
  return inBlock_ == size_t{kBlockRecords} ? WriteBlock() : Status(Done{});
}

Status ListAppend::WriteBlock() {
  off_t at = start_ + static_cast<off_t>((added_ - inBlock_) * kRecordSize);
  wrote_ = true;
  if (!WriteAllAt(fd_, block_.get(), inBlock_ * kRecordSize, at)) return PutBack(errno);
  inBlock_ = 0;
  return Done{};
}

Status ListAppend::Commit() {
  if (added_ == 0) return Done{};
  if (inBlock_ > 0)
    if (Status written = WriteBlock(); !written) return written;
  if (!FlushData(fd_)) return PutBack(errno);
  done_ = true;
  return Done{};
}

// The list back to its former size and bytes, flushed; the failure that says so.
Status ListAppend::PutBack(int error) {
  done_ = true;
  bool restored = WriteAllAt(fd_, under_.data(), under_.size(), start_);
  while (ftruncate(fd_, oldSize_) != 0) {
    if (errno != EINTR) {
      restored = false;
      break;
    }
  }
  restored = FlushData(fd_) && restored;
  return SystemFailure(exit_status::kIoError, path_,
                       restored ? _("nothing was changed, the write failed")
                                : _("the write failed and the list could not be put back"),
                       error);
}

Status TruncateList(const std::string& path, uint64_t size) {
  OpenList list(path);
  if (list.fd() < 0) return SystemFailure(exit_status::kNoInput, path, _("cannot open"), errno);
  int result;
  do result = ftruncate(list.fd(), static_cast<off_t>(size));
  while (result != 0 && errno == EINTR);
  if (result != 0 || !FlushData(list.fd()))
    return SystemFailure(exit_status::kIoError, path, _("cannot cut it to its whole records"),
                         errno);
  return Done{};
}
