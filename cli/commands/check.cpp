// check [--repair]: what in the list the window cannot show rightly, and the one repair
// that loses nothing.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "cli/commands.h"
#include "cli/formats/display_name.h"
#include "cli/listfile/file_io.h"
#include "cli/listfile/list_file.h"
#include "cli/listfile/list_write.h"
#include "cli/listfile/lock.h"
#include "cli/listfile/paths.h"
#include "cli/listfile/side_files.h"
#include "cli/options.h"
#include "cli/reminders/reminder_dates.h"
#include "cli/text/code_pages.h"
#include "cli/text/latin2.h"
#include "cli/text/translate.h"
#include "record/fnv_hash.h"

namespace {

struct Totals {
  uint32_t impossibleDates = 0;
  uint32_t unknownYears = 0;
  uint32_t duplicates = 0;
  bool Any() const { return impossibleDates + unknownYears + duplicates > 0; }
};

// The significant bytes of a record: the texts to their lengths and the date (the bytes
// after a text do not count, as the window never shows them).
std::vector<uint8_t> Significant(RecordBytes bytes) {
  BirthdayRecord record;
  DecodeRecord(bytes.data(), &record);
  std::vector<uint8_t> clean(kRecordSize);
  EncodeRecord(record, clean.data());
  return clean;
}

uint64_t Hash(const std::vector<uint8_t>& bytes) {
  return Fnv1a64(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// The exact duplicates: each record's hash keeps the numbers of the first ones seen with
// it, and a match is confirmed on the bytes, read again from the list.
class DuplicateFinder {
 public:
  explicit DuplicateFinder(const std::string& path)
      : list_{open(path.c_str(), O_RDONLY | O_CLOEXEC)} {}

  // The number of the first person with the same texts and date, or 0.
  uint32_t EarlierCopy(uint32_t number, const std::vector<uint8_t>& clean) {
    uint64_t hash = Hash(clean);
    auto [first, last] = seen_.equal_range(hash);
    for (auto it = first; it != last; ++it)
      if (SameAs(it->second, clean)) return it->second;
    seen_.emplace(hash, number);
    return 0;
  }
  bool failed() const { return failed_; }

 private:
  bool SameAs(uint32_t number, const std::vector<uint8_t>& clean) {
    uint8_t bytes[kRecordSize];
    size_t got = 0;
    if (!ReadAllAt(list_.fd, bytes, kRecordSize, static_cast<off_t>(number - 1) * kRecordSize,
                   &got) ||
        got != kRecordSize) {
      failed_ = true;
      return false;
    }
    return Significant(RecordBytes(bytes, kRecordSize)) == clean;
  }

  Descriptor list_;
  bool failed_ = false;
  std::unordered_multimap<uint64_t, uint32_t> seen_;
};

void Say(const std::string& line) {
  std::string text = line + "\n";
  std::fwrite(text.data(), 1, text.size(), stdout);
}

// The findings of one record, as lines.
void CheckRecord(uint32_t number, RecordBytes bytes, DuplicateFinder* duplicates, Totals* totals) {
  BirthdayRecord record;
  DecodeRecord(bytes.data(), &record);
  std::string name = DisplayName(record);
  std::string who = name.empty() ? Printf(_("person %u"), number)
                                 : Printf(_("person %u (%s)"), number, name.c_str());
  if (!IsRealDate(record)) {
    ++totals->impossibleDates;
    Say(Printf(_("%s: impossible date: day %u, month %u"), who.c_str(), unsigned{record.day},
               unsigned{record.month}));
  }
  if (record.year == 0) {
    ++totals->unknownYears;
    Say(Printf(_("%s: unknown year (0)"), who.c_str()));
  }
  if (uint32_t earlier = duplicates->EarlierCopy(number, Significant(bytes)); earlier != 0) {
    ++totals->duplicates;
    Say(Printf(_("%s: the same as person %u"), who.c_str(), earlier));
  }
}

// Moves the cut record at the end into a side file, then cuts the list to its whole records.
Status RepairCut(const std::string& path, const ListScan& scan) {
  uint64_t whole = static_cast<uint64_t>(scan.records) * kRecordSize;
  Result<std::string> side = KeepCutRecord(path, scan.records, scan.trailingBytes);
  if (!side) return side.error();
  Status cutDown = TruncateList(path, whole);
  if (!cutDown) return cutDown;
  Say(Printf(ngettext("repaired: the last %u byte moved to %s",
                      "repaired: the last %u bytes moved to %s", scan.trailingBytes),
             scan.trailingBytes, PrintableUtf8(*side).c_str()) +
      Printf(ngettext("; the list holds its %u whole record",
                      "; the list holds its %u whole records", scan.records),
             scan.records));
  return Done{};
}

}  // namespace

Result<int> RunCheck(CommandArgs args) {
  static constexpr OptionSpec kSpecs[] = {{"--file", true}, {"--repair", false}};
  Result<ParsedOptions> options = ParseOptions(args, kSpecs);
  if (!options) return options.error();
  if (!options->positional.empty()) return UsageError(_("check takes no words, only options"));
  Result<std::string> path = ListPath(options->Get("--file"));
  if (!path) return path.error();

  bool repair = options->Has("--repair");
  Result<std::optional<FolderLock>> lock =
      FolderLock::TakeIf(repair, *path);  // only the repair changes it
  if (!lock) return lock.error();

  Totals totals;
  DuplicateFinder duplicates(*path);
  CodePageDetector codePage;
  Result<ListScan> scan = ScanList(*path, [&](uint32_t number, RecordBytes bytes) {
    CheckRecord(number, bytes, &duplicates, &totals);
    codePage.AddRecord(bytes);
  });
  if (!scan) return scan.error();
  if (duplicates.failed())
    return Failure{exit_status::kNoInput,
                   Printf(_("%s: changed or unreadable during the check"), path->c_str())};
  std::string codePageFinding = codePage.Finding();
  if (!codePageFinding.empty()) Say(PrintableUtf8(codePageFinding));
  if (scan->trailingBytes > 0)
    Say(Printf(ngettext("the end of the list: %u byte that is not a whole record (a cut record)",
                        "the end of the list: %u bytes that are not a whole record (a cut record)",
                        scan->trailingBytes),
               scan->trailingBytes));

  // TRANSLATORS: the count of people, before a colon and the findings.
  std::string summary = Printf(ngettext("%u person", "%u people", scan->records), scan->records);
  if (!totals.Any() && scan->trailingBytes == 0 && codePageFinding.empty()) {
    Say(Printf(_("%s: no problems found"), summary.c_str()));
    return exit_status::kOk;
  }
  std::vector<std::string> parts;
  if (totals.impossibleDates)
    parts.push_back(
        Printf(ngettext("%u impossible date", "%u impossible dates", totals.impossibleDates),
               totals.impossibleDates));
  if (totals.unknownYears)
    parts.push_back(Printf(ngettext("%u unknown year", "%u unknown years", totals.unknownYears),
                           totals.unknownYears));
  if (totals.duplicates)
    parts.push_back(
        Printf(ngettext("%u duplicate", "%u duplicates", totals.duplicates), totals.duplicates));
  if (scan->trailingBytes)
    parts.push_back(
        Printf(ngettext("1 cut record (%u byte)", "1 cut record (%u bytes)", scan->trailingBytes),
               scan->trailingBytes));
  if (!codePageFinding.empty()) parts.push_back(_("names in a DOS code page"));
  summary += ": ";
  for (size_t i = 0; i < parts.size(); ++i) summary += (i ? ", " : "") + parts[i];
  Say(summary);

  if (repair) {
    if (scan->trailingBytes > 0) {
      Status repaired = RepairCut(*path, *scan);
      if (!repaired) return repaired.error();
    }
    if (totals.Any())
      Say(_("left as they are: dates, years and duplicates are for you to mend in the window"));
  }
  return exit_status::kFound;
}
