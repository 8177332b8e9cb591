// Reading the birthday list in large blocks of whole records.
#include "cli/listfile/list_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "cli/listfile/file_io.h"
#include "cli/text/latin2.h"
#include "cli/text/translate.h"
#include "cli/warn.h"

static Failure Unreadable(const std::string& path, const char* reason) {
  return Failure{exit_status::kNoInput, path + ": " + reason};
}

Result<ListScan> ScanList(const std::string& path,
                          const std::function<void(uint32_t number, RecordBytes bytes)>& visit) {
  Descriptor file{open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) return Unreadable(path, std::strerror(errno));
  struct stat info;
  if (fstat(file.fd, &info) != 0) return Unreadable(path, std::strerror(errno));
  if (S_ISDIR(info.st_mode)) return Unreadable(path, _("is a folder, not a birthday list"));

  // The block is never cleared (every byte used is read into it first) and is no larger
  // than the list and one record more, so that a short list costs a short block; a list
  // that grows meanwhile is still read whole, a block at a time.
  size_t blockRecords = size_t{kBlockRecords};
  if (S_ISREG(info.st_mode) && info.st_size >= 0)
    blockRecords =
        std::min(size_t{kBlockRecords}, static_cast<size_t>(info.st_size) / kRecordSize + 1);
  const size_t blockSize = blockRecords * kRecordSize;
  auto block = std::make_unique_for_overwrite<uint8_t[]>(blockSize);
  ListScan scan;
  for (;;) {
    size_t got = 0;
    if (!ReadAll(file.fd, reinterpret_cast<char*>(block.get()), blockSize, &got))
      return Unreadable(path, std::strerror(errno));
    size_t whole = got / kRecordSize;
    for (size_t i = 0; i < whole; ++i)
      visit(++scan.records, RecordBytes(block.get() + i * kRecordSize, kRecordSize));
    if (got < blockSize) {
      scan.trailingBytes = static_cast<uint32_t>(got - whole * kRecordSize);
      break;
    }
  }
  return scan;
}

Result<std::string> ReadWholeFile(const std::string& path) {
  constexpr size_t kBlock = 65536;
  Descriptor file;
  do file.fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  while (file.fd < 0 && errno == EINTR);
  if (file.fd < 0) return Unreadable(path, std::strerror(errno));
  struct stat info;
  if (fstat(file.fd, &info) != 0) return Unreadable(path, std::strerror(errno));
  if (S_ISDIR(info.st_mode)) return Unreadable(path, std::strerror(EISDIR));
  std::string text;
  for (size_t got = kBlock; got == kBlock;) {
    size_t at = text.size();
    text.resize(at + kBlock);
    if (!ReadAll(file.fd, text.data() + at, kBlock, &got))
      return Unreadable(path, std::strerror(errno));
    text.resize(at + got);
  }
  return text;
}

void WarnTrailingBytes(const std::string& path, const ListScan& scan) {
  if (scan.trailingBytes == 0) return;
  Warn(Printf(ngettext("warning: %s: the last %u byte is not a whole record and was left out",
                       "warning: %s: the last %u bytes are not a whole record and were left out",
                       scan.trailingBytes),
              path.c_str(), scan.trailingBytes));
}
