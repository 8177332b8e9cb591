// One person changed in place, or taken out, as the window's editor and delete do it.
#include "cli/listfile/list_edit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "cli/listfile/file_io.h"
#include "cli/listfile/list_change.h"
#include "cli/listfile/list_file.h"
#include "cli/listfile/output_file.h"
#include "cli/listfile/paths.h"
#include "cli/listfile/side_files.h"
#include "cli/text/translate.h"

Result<ListChange> OpenForPerson(const std::string& fileOption, uint32_t number,
                                 const ListChange::Visit& visit) {
  Result<std::string> list = ListPath(fileOption);
  if (!list) return list.error();
  if (NoListYet(fileOption, *list)) return Failure{exit_status::kNoInput, NoListYetLine(*list)};
  Result<ListChange> change = ListChange::Open(*list, ListChange::Mode::kWrite, visit);
  if (!change) return change.error();
  if (number > change->Scan().records)
    return UsageError(
        Printf(_("there is no person %u: the list holds %u"), number, change->Scan().records));
  return change;
}

Status OverwritePerson(const std::string& listPath, uint32_t number,
                       std::span<const uint8_t, kRecordSize> record,
                       std::span<const uint8_t, kRecordSize> old) {
  Descriptor list;
  do list.fd = open(listPath.c_str(), O_RDWR | O_CLOEXEC);  // never O_CREAT: it must exist
  while (list.fd < 0 && errno == EINTR);
  if (list.fd < 0) return SystemFailure(exit_status::kNoInput, listPath, _("cannot open"), errno);
  struct stat info;
  if (fstat(list.fd, &info) != 0)
    return SystemFailure(exit_status::kIoError, listPath, _("cannot read its size"), errno);
  const off_t at = static_cast<off_t>(number - 1) * kRecordSize;
  int error = 0;
  size_t put = WriteAt(list.fd, record.data(), kRecordSize, at, &error);
  if (put == kRecordSize) {
    if (FlushData(list.fd) && list.Close()) return Done{};
    error = errno;
    // The close failed after the flush: what it reports of the write is not known.
    if (list.fd < 0)
      return SystemFailure(exit_status::kIoError, listPath, _("the write may have failed"), error);
  } else if (error == 0) {
    error = ENOSPC;  // the system took no more bytes
  }
  // The bytes that went are written back as they were, and the list flushed.
  bool restored = PutBack(list.fd, at, old.data(), put, info.st_size);
  restored = FlushData(list.fd) && restored;
  return SystemFailure(exit_status::kIoError, listPath,
                       restored ? _("nothing was changed, the write failed")
                                : _("the write failed and the list could not be put back"),
                       error);
}

namespace {

// The kept-deleted file as it was before a record was kept in it, to put it back when the
// removal fails after that: its size and the bytes after its whole records, which the
// append writes over, or that it was not there.
class KeptBefore {
 public:
  static Result<KeptBefore> Note(const std::string& listPath) {
    KeptBefore before;
    before.path_ = KeptDeletedPath(listPath);
    struct stat info;
    if (stat(before.path_.c_str(), &info) != 0) {
      if (errno != ENOENT)
        return SystemFailure(exit_status::kIoError, before.path_, _("cannot read"), errno);
      return before;
    }
    before.existed_ = true;
    before.size_ = info.st_size;
    before.whole_ = static_cast<uint64_t>(info.st_size) / kRecordSize;
    uint32_t cut = static_cast<uint32_t>(info.st_size % kRecordSize);
    if (cut > 0) {
      Result<std::string> tail = ReadCutRecord(before.path_, before.whole_, cut);
      if (!tail) return tail.error();
      before.tail_ = *tail;
    }
    return before;
  }
  // The number that a record appended now gets, from 1.
  uint64_t NextNumber() const { return whole_ + 1; }
  // The file back as it was, flushed; best effort, as the removal's own failure is reported.
  void PutItBack() const {
    if (!existed_) {
      unlink(path_.c_str());
      FlushFolder(FolderOf(path_));
      return;
    }
    Descriptor kept{open(path_.c_str(), O_RDWR | O_CLOEXEC)};
    if (kept.fd < 0) return;
    (void)PutBack(kept.fd, static_cast<off_t>(whole_ * kRecordSize),
                  reinterpret_cast<const uint8_t*>(tail_.data()), tail_.size(), size_);
    (void)FlushData(kept.fd);
  }

 private:
  std::string path_;
  bool existed_ = false;
  off_t size_ = 0;
  uint64_t whole_ = 0;
  std::string tail_;
};

}  // namespace

Result<RemovedPerson> RemovePerson(ListChange& change, uint32_t number) {
  const std::string& list = change.Path();
  const ListScan& scan = change.Scan();
  Result<std::unique_ptr<Output>> output = Output::Open(list);
  if (!output) return output.error();
  RemovedPerson removed;
  uint8_t moved[kRecordSize];
  auto put = [&](const uint8_t* bytes) {
    (*output)->Write(std::string_view(reinterpret_cast<const char*>(bytes), kRecordSize));
  };
  Result<ListScan> again = ScanList(list, [&](uint32_t at, RecordBytes bytes) {
    if (at < number) {
      put(bytes.data());
    } else if (at == number) {
      removed.bytes.assign(bytes.begin(), bytes.end());
    } else {
      // Moved a place down as the window's delete moves it: decoded and encoded again.
      std::memcpy(moved, bytes.data(), kRecordSize);
      NormalizeRecord(moved);
      put(moved);
    }
  });
  if (!again) return again.error();
  if (again->records != scan.records || again->trailingBytes != scan.trailingBytes ||
      removed.bytes.empty())
    return Failure{
        exit_status::kIoError,
        Printf(_("%s: it changed while it was read; nothing was changed"), list.c_str())};
  if (scan.trailingBytes > 0) {
    // Mended: a cut record at the end stays after the people; the window's delete ended there with error 100, its last person twice.
    Result<std::string> tail = ReadCutRecord(list, scan.records, scan.trailingBytes);
    if (!tail) return tail.error();
    (*output)->Write(*tail);
  }
  Result<KeptBefore> before = KeptBefore::Note(list);
  if (!before) return before.error();
  if (Status kept = KeepDeleted(list, removed.bytes); !kept) return kept.error();
  if (Status finished = change.CommitRewrite(**output); !finished) {
    if (!(*output)->InPlace()) before->PutItBack();
    return finished.error();
  }
  removed.keptNumber = before->NextNumber();
  return removed;
}
