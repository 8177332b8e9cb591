// Fuzz target: any bytes read as a sync state file either give a state that, formatted
// back, reads as the same pairs (and the same history), and formats back to the same text
// again; or are refused as data, with a message of one printable line that holds none of
// the file's own bytes but the path.
#include <cstdint>
#include <string>
#include <string_view>

#include "cli/sync/sync_state.h"
#include "cli/text/latin2.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string path = "urodziny.dat.sync-0123456789abcdef";
  Result<SyncState> read = ParseSyncState(text, path);
  if (!read.ok()) {
    const std::string& message = read.error().message;
    FuzzCheck(read.error().status == 65, "a damaged state was not refused as data");
    FuzzCheck(message.rfind(path + ": line ", 0) == 0,
              "the refusal does not name the file and line");
    FuzzCheck(PrintableUtf8(message) == message, "the refusal is not one printable line");
    return 0;
  }
  const std::string_view folder = "/home/ola/kontakty";
  std::string formatted = FormatSyncState(folder, *read);
  Result<SyncState> again = ParseSyncState(formatted, path);
  FuzzCheck(again.ok(), "a state formatted back does not read");
  FuzzCheck(again->pairs == read->pairs, "a state formatted back reads as other pairs");
  FuzzCheck(again->history == read->history, "a state formatted back reads as another history");
  FuzzCheck(FormatSyncState(folder, *again) == formatted,
            "formatting the state read back gives another text");
  return 0;
}
