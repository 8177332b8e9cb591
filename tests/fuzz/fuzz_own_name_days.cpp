// Fuzz target: any bytes read as a user's file of name days give names with a key, real
// dates and one main date each, every key once, each found again by its own key; and
// reports that name their line in order and carry no control byte.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "cli/reminders/name_days.h"
#include "cli/reminders/reminder_dates.h"
#include "tests/fuzz/fuzz_check.h"

static bool Printable(std::string_view text) {
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7F) return false;
  return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  OwnNameDays own = ParseOwnNameDays(text);
  std::set<std::string> keys;
  for (const OwnNameDay& entry : own.names) {
    FuzzCheck(!entry.key.empty(), "a name without a key");
    FuzzCheck(keys.insert(entry.key).second, "a key twice");
    FuzzCheck(Printable(entry.name), "a control byte in a name");
    FuzzCheck(!entry.days.empty(), "a name without a date");
    int mains = 0;
    for (const NameDay& day : entry.days) {
      FuzzCheck(IsRealDate(day.day, day.month), "a date that does not exist");
      mains += day.main ? 1 : 0;
    }
    FuzzCheck(mains == 1, "not one main date");
    FuzzCheck(NameDaysOf(entry.key, "", &own).data() == entry.days.data(),
              "a name not found by its key");
  }
  size_t last = 0;
  for (const std::string& problem : own.problems) {
    FuzzCheck(problem.rfind("line ", 0) == 0, "a report without its line");
    size_t line = std::stoul(problem.substr(5));
    FuzzCheck(line > last, "reports out of order");
    last = line;
    FuzzCheck(Printable(problem), "a control byte in a report");
  }
  return 0;
}
