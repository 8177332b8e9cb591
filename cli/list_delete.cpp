// Deleting people from the list: kept first, then the list renamed over whole.
#include "cli/list_delete.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "cli/file_io.h"
#include "cli/list_file.h"
#include "cli/output_file.h"
#include "cli/side_files.h"

Status DeleteRecords(const std::string& listPath, std::span<const uint32_t> indices) {
  if (indices.empty()) return Done{};
  Result<std::unique_ptr<Output>> output = Output::Open(listPath);
  if (!output) return output.error();
  std::vector<uint8_t> kept;
  size_t next = 0;  // the next index to delete
  Result<ListScan> scan = ScanList(listPath, [&](uint32_t number, RecordBytes bytes) {
    if (next < indices.size() && indices[next] == number - 1) {
      kept.insert(kept.end(), bytes.begin(), bytes.end());
      ++next;
    } else {
      (*output)->Write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
  });
  if (!scan) return scan.error();
  if (next != indices.size())
    return Failure{exit_status::kIoError,
                   listPath + ": there is no person " + std::to_string(indices[next] + 1)};
  if (scan->trailingBytes > 0) {  // a cut record stays at the end, for check --repair
    Descriptor list{open(listPath.c_str(), O_RDONLY | O_CLOEXEC)};
    std::vector<uint8_t> tail(scan->trailingBytes);
    size_t got = 0;
    off_t at = static_cast<off_t>(scan->records) * kRecordSize;
    if (list.fd < 0 || !ReadAllAt(list.fd, tail.data(), tail.size(), at, &got) || got != tail.size())
      return SystemFailure(exit_status::kIoError, listPath, "cannot read its end", errno);
    (*output)->Write(std::string_view(reinterpret_cast<const char*>(tail.data()), tail.size()));
  }
  Status keptAll = KeepDeleted(listPath, kept);
  if (!keptAll) return keptAll;
  return (*output)->Finish();
}
