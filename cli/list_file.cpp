// Reading the birthday list in large blocks of whole records.
#include "cli/list_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "calendar/calendar.h"
#include "cli/file_io.h"
#include "cli/text.h"

static constexpr size_t kBlockRecords = 1355;  // 1 MiB of whole records a read

static Failure Unreadable(const std::string& path, const char* reason) {
  return Failure{exit_status::kNoInput, path + ": " + reason};
}

// Fills bytes up to size, fewer only at the end of the file; -1 with errno on a failure.
static ssize_t ReadFull(int fd, uint8_t* bytes, size_t size) {
  size_t got = 0;
  while (got < size) {
    ssize_t n = read(fd, bytes + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(got);
}

Result<ListScan> ScanList(const std::string& path,
                          const std::function<void(uint32_t number, RecordBytes bytes)>& visit) {
  Descriptor file{open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) return Unreadable(path, std::strerror(errno));
  struct stat info;
  if (fstat(file.fd, &info) != 0) return Unreadable(path, std::strerror(errno));
  if (S_ISDIR(info.st_mode)) return Unreadable(path, "is a folder, not a birthday list");

  constexpr size_t kBlockSize = kBlockRecords * kRecordSize;
  auto block = std::make_unique<uint8_t[]>(kBlockSize);
  ListScan scan;
  for (;;) {
    ssize_t got = ReadFull(file.fd, block.get(), kBlockSize);
    if (got < 0) return Unreadable(path, std::strerror(errno));
    size_t whole = static_cast<size_t>(got) / kRecordSize;
    for (size_t i = 0; i < whole; ++i)
      visit(++scan.records, RecordBytes(block.get() + i * kRecordSize, kRecordSize));
    if (static_cast<size_t>(got) < kBlockSize) {
      scan.trailingBytes = static_cast<uint32_t>(static_cast<size_t>(got) - whole * kRecordSize);
      break;
    }
  }
  return scan;
}

Result<std::string> ReadWholeFile(const std::string& path) {
  int fd;
  do fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return Failure{exit_status::kNoInput, path + ": " + std::strerror(errno)};
  struct stat info;
  std::string text;
  bool ok = fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode);
  int error = ok ? 0 : S_ISDIR(info.st_mode) ? EISDIR : errno;
  char block[65536];
  while (ok) {
    ssize_t n = read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ok = false;
      error = errno;
    }
    if (n <= 0) break;
    text.append(block, static_cast<size_t>(n));
  }
  close(fd);
  if (!ok) return Failure{exit_status::kNoInput, path + ": " + std::strerror(error)};
  return text;
}

void Warn(std::string_view text) {
  std::string line = "solberiantus: " + PrintableUtf8(text) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

void WarnTrailingBytes(const std::string& path, const ListScan& scan) {
  if (scan.trailingBytes == 0) return;
  Warn("warning: " + path + ": the last " + std::to_string(scan.trailingBytes) +
       " bytes are not a whole record and were left out");
}

bool IsRealDate(uint16_t day, uint16_t month) {
  if (month < 1 || month > 12 || day < 1) return false;
  return day <= DaysInMonth(static_cast<uint8_t>(month), 2000);  // 2000: a leap year
}
