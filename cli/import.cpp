// import: people from a phone's vCards or a contact export's CSV, appended to the list.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "cli/commands.h"
#include "cli/contact.h"
#include "cli/csv_read.h"
#include "cli/file_io.h"
#include "cli/list_file.h"
#include "cli/list_write.h"
#include "cli/lock.h"
#include "cli/names.h"
#include "cli/options.h"
#include "cli/output_file.h"
#include "cli/paths.h"
#include "cli/side_files.h"
#include "cli/text.h"
#include "cli/vcard_read.h"

namespace {

constexpr OptionSpec kOptions[] = {{"--format", true}, {"--dry-run", false}, {"--file", true}};
constexpr size_t kProblemsShown = 20;  // warnings about the file beyond these are counted

enum class Format { kVCard, kCsv };

struct Entry {
  size_t line;  // where it starts in the file, from 1
  ContactReading reading;
  std::optional<ListPerson> exact;  // a card's own list texts, taken as they are
};

// The line that the byte at offset is on, counting on from an earlier place.
struct LineCounter {
  std::string_view text;
  size_t at = 0, line = 1;
  size_t LineOf(size_t offset) {
    for (; at < offset && at < text.size(); ++at) line += text[at] == '\n';
    return line;
  }
};

Result<std::vector<Entry>> ReadEntries(const std::string& path, std::string_view text, Format format,
                                       std::vector<std::string>* problems) {
  std::vector<Entry> entries;
  if (format == Format::kVCard) {
    std::vector<VCard> cards = ReadVCards(text, problems);
    if (cards.empty()) return Failure{exit_status::kDataError, path + ": not a vCard file: it holds no whole vCard"};
    LineCounter lines{text};
    for (const VCard& card : cards) {
      CardReading reading = ListPersonFromVCard(card);
      std::optional<ListPerson> exact;
      if (reading.exact) exact = reading.person;
      entries.push_back({lines.LineOf(card.rawBegin), std::move(reading.readable), std::move(exact)});
    }
    return entries;
  }
  CsvTable table = ReadCsv(text, problems);
  CsvColumns columns = table.rows.empty() ? CsvColumns{} : FindCsvColumns(table.rows[0]);
  if (!columns.Usable())
    return Failure{exit_status::kDataError,
                   path + ": not a contact CSV file: its first line names no Birthday and name columns"};
  for (size_t i = 1; i < table.rows.size(); ++i)
    entries.push_back({table.rows[i].line, ContactFromCsvRow(columns, table.rows[i]), std::nullopt});
  return entries;
}

Result<Format> FindFormat(const std::string& path, std::string_view text, const std::string& option) {
  if (option == "vcf") return Format::kVCard;
  if (option == "csv") return Format::kCsv;
  if (!option.empty()) return UsageError("--format takes vcf or csv, not '" + option + "'");
  if (LooksLikeVCard(text)) return Format::kVCard;
  std::vector<std::string> ignored;
  CsvTable table = ReadCsv(text.substr(0, text.find('\n')), &ignored);
  if (!table.rows.empty() && FindCsvColumns(table.rows[0]).Usable()) return Format::kCsv;
  return Failure{exit_status::kDataError,
                 path + ": neither vCards nor a contact CSV file (give --format if it is one of them)"};
}

// What makes two records the same person: the three texts and the date.
std::string SameKey(const uint8_t* bytes) {
  std::string key;
  for (int slot : {0, 256, 512}) key.append(reinterpret_cast<const char*>(bytes + slot), 1 + bytes[slot]);
  key.append(reinterpret_cast<const char*>(bytes + kRecordDayAt), 6);
  return key;
}

std::string Who(const ContactFields& contact) {
  std::string name = DisplayName(contact);
  return name.empty() ? "(no name)" : name;
}

struct Report {
  std::string lines;
  size_t taken = 0, changed = 0, skipped = 0;

  void Add(const Entry& entry, const char* verdict, const std::string& what) {
    lines += PrintableUtf8("line " + std::to_string(entry.line) + ": " + verdict + ": " + what) + "\n";
  }
  void Skip(const Entry& entry, const std::string& what) {
    Add(entry, "skipped", what);
    ++skipped;
  }
};

}  // namespace

Result<int> RunImport(CommandArgs args) {
  Result<ParsedOptions> options = ParseOptions(args, kOptions);
  if (!options) return options.error();
  if (options->positional.size() != 1) return UsageError("import takes one FILE");
  const std::string& path = options->positional[0];
  bool dryRun = options->Has("--dry-run");
  Result<std::string> list = ListPath(options->Get("--file"));
  if (!list) return list.error();
  Result<std::string> text = ReadWholeFile(path);
  if (!text) return text.error();
  Result<Format> format = FindFormat(path, *text, options->Get("--format"));
  if (!format) return format.error();
  std::vector<std::string> problems;
  Result<std::vector<Entry>> entries = ReadEntries(path, *text, *format, &problems);
  if (!entries) return entries.error();

  Result<std::optional<FolderLock>> lock = FolderLock::TakeIf(!dryRun, *list);
  if (!lock) return lock.error();
  std::unordered_set<std::string> known;
  Result<ListScan> scan = ScanList(*list, [&](uint32_t, RecordBytes bytes) { known.insert(SameKey(bytes.data())); });
  if (!scan) return scan.error();

  Report report;
  std::vector<BirthdayRecord> records;
  std::unordered_set<std::string> added;
  for (const Entry& entry : *entries) {
    const ContactFields& contact = entry.reading.contact;
    if (!entry.reading.skipReason.empty()) {
      report.Skip(entry, Who(contact) + ": " + entry.reading.skipReason);
      continue;
    }
    std::string who = Who(contact) + ", " + BirthdayText(contact, "-");
    if (contact.firstName.empty() && contact.lastName.empty() && contact.nickname.empty() && !entry.exact) {
      report.Skip(entry, who + ": no name");
      continue;
    }
    Result<RecordConversion> conversion = RecordFromContact(contact);
    if (conversion && entry.exact) *conversion = RecordConversion{RecordFromListPerson(*entry.exact), {}};
    if (!conversion) {
      report.Skip(entry, who + ": " + conversion.error().message);
      continue;
    }
    uint8_t bytes[kRecordSize];
    EncodeRecord(conversion->record, bytes);
    std::string key = SameKey(bytes);
    if (known.count(key) != 0 || !added.insert(key).second) {
      report.Skip(entry, who + (known.count(key) != 0 ? ": already in the list" : ": already earlier in this file"));
      continue;
    }
    records.push_back(conversion->record);
    if (conversion->changes.empty()) {
      report.Add(entry, "taken", who);
      ++report.taken;
    } else {
      std::string changes;
      for (const std::string& change : conversion->changes) changes += "; " + change;
      report.Add(entry, "changed", who + changes);
      ++report.changed;
    }
  }

  std::string keptCut;
  if (!dryRun && !records.empty() && scan->trailingBytes > 0) {
    // Mended: a cut record's bytes at the list's end go to a side file before the append writes over them.
    Result<std::string> kept = KeepCutRecord(*list, scan->records, scan->trailingBytes);
    if (!kept) return kept.error();
    keptCut = *kept;
  }
  if (!dryRun) {
    Status written = AppendRecords(*list, records);
    if (!written) {
      if (!keptCut.empty()) unlink(keptCut.c_str());  // the list keeps them itself
      return written.error();
    }
  }
  WarnCutRecord(*list, *scan, keptCut);
  for (size_t i = 0; i < problems.size() && i < kProblemsShown; ++i) Warn("warning: " + path + ": " + problems[i]);
  if (problems.size() > kProblemsShown)
    Warn("warning: " + path + ": " + std::to_string(problems.size() - kProblemsShown) + " more lines left out");
  report.lines += std::to_string(report.taken) + " taken, " + std::to_string(report.changed) + " changed, " +
                  std::to_string(report.skipped) + " skipped: " +
                  (dryRun ? "nothing written (dry run)"
                          : std::to_string(records.size()) + " added to " + PrintableUtf8(*list)) +
                  "\n";
  if (Status said = WriteOut(report.lines); !said) return said.error();
  return exit_status::kOk;
}
