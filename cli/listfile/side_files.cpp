// The files kept beside a list: the deleted people, and dated copies of bytes taken out.
#include "cli/listfile/side_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "cli/listfile/file_io.h"
#include "cli/listfile/list_file.h"
#include "cli/listfile/list_write.h"
#include "cli/listfile/output_file.h"
#include "cli/listfile/paths.h"
#include "cli/text/translate.h"
#include "cli/warn.h"

std::string KeptDeletedPath(const std::string& listPath) {
  return FolderOf(listPath) + "/" + kKeptDeletedFileName;
}

Status KeepDeleted(const std::string& listPath, std::span<const uint8_t> records) {
  std::string path = KeptDeletedPath(listPath);
  {
    Descriptor made{open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)};
    if (made.fd < 0 && errno != EEXIST)
      return SystemFailure(exit_status::kCantCreate, path, _("cannot create"), errno);
    if (made.fd >= 0 && !FlushFolder(FolderOf(path)))
      return SystemFailure(exit_status::kIoError, path, _("cannot flush its folder"), errno);
  }
  return AppendRecordBytes(path, records);
}

Status KeepDeletedOnce(const std::string& listPath, std::span<const uint8_t> records) {
  if (records.empty()) return Done{};
  std::string path = KeptDeletedPath(listPath);
  Descriptor kept{open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  struct stat info;
  if (kept.fd >= 0 && fstat(kept.fd, &info) == 0) {
    uint64_t whole = static_cast<uint64_t>(info.st_size) / kRecordSize * kRecordSize;
    if (whole >= records.size()) {
      std::vector<uint8_t> tail(records.size());
      size_t got = 0;
      if (ReadAllAt(kept.fd, tail.data(), tail.size(), static_cast<off_t>(whole - records.size()),
                    &got) &&
          got == tail.size() && std::equal(tail.begin(), tail.end(), records.begin()))
        return Done{};  // kept by an earlier try that was stopped before the list was renamed
    }
  }
  return KeepDeleted(listPath, records);
}

Result<std::vector<std::vector<uint8_t>>> ReadKept(const std::string& listPath) {
  std::string path = KeptDeletedPath(listPath);
  std::vector<std::vector<uint8_t>> kept;
  struct stat info;
  if (lstat(path.c_str(), &info) != 0 && errno == ENOENT) return kept;  // nothing deleted yet
  Result<ListScan> scan = ScanList(
      path, [&](uint32_t, RecordBytes bytes) { kept.emplace_back(bytes.begin(), bytes.end()); });
  if (!scan) return scan.error();
  WarnTrailingBytes(path, *scan);
  return kept;
}

Status RemoveKept(const std::string& listPath, uint32_t number) {
  std::string path = KeptDeletedPath(listPath);
  Result<std::string> bytes = ReadWholeFile(path);
  if (!bytes) return bytes.error();
  size_t at = static_cast<size_t>(number - 1) * kRecordSize;
  if (number == 0 || at + kRecordSize > bytes->size())
    return Failure{exit_status::kIoError,
                   Printf(_("%s: there is no entry %u"), path.c_str(), number)};
  bytes->erase(at, kRecordSize);

  Result<std::unique_ptr<Output>> fresh = Output::Open(path);
  if (!fresh) return fresh.error();
  (*fresh)->Write(*bytes);
  return (*fresh)->Finish();
}

Result<std::string> WriteDatedSideFile(const std::string& listPath, std::string_view kind,
                                       std::span<const uint8_t> bytes) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string stem = listPath + "." + std::string(kind) + "-" + stamp;
  for (int attempt = 1; attempt < 1000; ++attempt) {
    std::string path = attempt == 1 ? stem : stem + "-" + std::to_string(attempt);
    Descriptor file{open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)};
    if (file.fd < 0 && errno == EEXIST) continue;  // never over another side file
    if (file.fd < 0)
      return SystemFailure(exit_status::kCantCreate, path, _("cannot create"), errno);
    if (!WriteAllAt(file.fd, bytes.data(), bytes.size(), 0) || !FlushData(file.fd) ||
        !file.Close() || !FlushFolder(FolderOf(path))) {
      int error = errno;
      unlink(path.c_str());
      return SystemFailure(exit_status::kIoError, path, _("cannot write"), error);
    }
    return path;
  }
  return Failure{exit_status::kCantCreate,
                 Printf(_("%s: every name of this second is taken"), stem.c_str())};
}

Result<std::string> ReadCutRecord(const std::string& listPath, uint64_t wholeRecords,
                                  uint32_t cutBytes) {
  std::string cut(cutBytes, '\0');
  Descriptor file{open(listPath.c_str(), O_RDONLY | O_CLOEXEC)};
  size_t got = 0;
  off_t whole = static_cast<off_t>(wholeRecords * kRecordSize);
  if (file.fd < 0 ||
      !ReadAllAt(file.fd, reinterpret_cast<uint8_t*>(cut.data()), cut.size(), whole, &got))
    return SystemFailure(exit_status::kNoInput, listPath, _("cannot read its last bytes"), errno);
  if (got != cut.size())
    return Failure{exit_status::kNoInput,
                   Printf(_("%s: changed while it was read"), listPath.c_str())};
  return cut;
}

Result<std::string> KeepCutRecord(const std::string& listPath, uint64_t wholeRecords,
                                  uint32_t cutBytes) {
  Result<std::string> cut = ReadCutRecord(listPath, wholeRecords, cutBytes);
  if (!cut) return cut.error();
  return WriteDatedSideFile(listPath, "cut",
                            std::span(reinterpret_cast<const uint8_t*>(cut->data()), cut->size()));
}

void WarnCutRecord(const std::string& listPath, const ListScan& scan, const std::string& keptIn) {
  if (keptIn.empty()) return WarnTrailingBytes(listPath, scan);
  Warn(Printf(ngettext("warning: %s: the last %u bytes, not a whole record, are kept in %s and "
                       "written over",
                       "warning: %s: the last %u bytes, not a whole record, are kept in %s and "
                       "written over",
                       scan.trailingBytes),
              listPath.c_str(), scan.trailingBytes, keptIn.c_str()));
}
