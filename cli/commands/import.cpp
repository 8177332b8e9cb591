// import: people from a phone's vCards or a contact export's CSV, appended to the list.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/formats/contact.h"
#include "cli/formats/contact_stream.h"
#include "cli/formats/csv_read.h"
#include "cli/formats/csv_source.h"
#include "cli/formats/display_name.h"
#include "cli/formats/vcard_read.h"
#include "cli/listfile/file_io.h"
#include "cli/listfile/list_file.h"
#include "cli/listfile/list_write.h"
#include "cli/listfile/lock.h"
#include "cli/listfile/output_file.h"
#include "cli/listfile/paths.h"
#include "cli/listfile/side_files.h"
#include "cli/options.h"
#include "cli/text/code_pages.h"
#include "cli/text/latin2.h"

namespace {

constexpr OptionSpec kOptions[] = {{"--format", true},
                                   {"--dry-run", false},
                                   {"--force", false},
                                   {"--file", true},
                                   {"--charset", true}};
constexpr size_t kProblemsShown = 20;  // warnings about the file beyond these are counted

enum class Format { kVCard, kCsv };

struct Entry {
  Entry(size_t at, ContactReading read, std::optional<ListPerson> texts, bool cutShort = false,
        std::string told = {})
      : line(at),
        reading(std::move(read)),
        exact(std::move(texts)),
        cut(cutShort),
        note(std::move(told)) {}

  size_t line;  // where it starts in the file, from 1
  ContactReading reading;
  std::optional<ListPerson> exact;  // a card's own list texts, taken as they are
  bool cut = false;                 // a vCard without its END, read from its whole lines
  std::string note;                 // told with the verdict when the contact is taken
};

// A vCard as an entry of the import.
Entry EntryFromCard(size_t line, const VCard& card) {
  CardReading reading = ListPersonFromVCard(card);
  std::optional<ListPerson> exact;
  if (reading.exact) exact = reading.person;
  return {line, std::move(reading.readable), std::move(exact), card.cut, BirthdaysNote(card)};
}

Result<Format> FindFormat(const std::string& path, std::string_view text,
                          const std::string& option) {
  if (option == "vcf") return Format::kVCard;
  if (option == "csv") return Format::kCsv;
  if (!option.empty()) return UsageError("--format takes vcf or csv, not '" + option + "'");
  if (LooksLikeVCard(text)) return Format::kVCard;
  std::vector<std::string> ignored;
  CsvTable table = ReadCsv(text.substr(0, text.find('\n')), &ignored);
  if (!table.rows.empty() && FindCsvColumns(table.rows[0]).Usable()) return Format::kCsv;
  return Failure{
      exit_status::kDataError,
      path + ": neither vCards nor a contact CSV file (give --format if it is one of them)"};
}

// What makes two records the same person: the three texts and the date.
std::string SameKey(const uint8_t* bytes) {
  std::string key;
  AppendPersonKey(bytes, &key);
  return key;
}

std::string Who(const ContactFields& contact) {
  std::string name = DisplayName(contact);
  return name.empty() ? "(no name)" : name;
}

// The people of the list and those taken so far, by what makes two the same (SameKey): an
// open-addressed table of 32 bits of the key's hash and the person's number, 8 bytes a
// person. The keys themselves stay where they are, in the list (read back when a hash
// matches) or, for a dry run, which writes nothing, in one string.
class KnownPeople {
 public:
  enum class Seen { kNew, kInList, kEarlier };

  explicit KnownPeople(const std::string& list) {
    do list_.fd = open(list.c_str(), O_RDONLY | O_CLOEXEC);
    while (list_.fd < 0 && errno == EINTR);
  }
  // The list's own people, in order, as the scan reads them.
  void AddListed(const uint8_t* record) { Insert(Hash(SameKey(record)), ++listed_); }
  // Whether a person of this key is known, and where from.
  Seen Find(const std::string& key) {
    uint32_t hash = Hash(key);
    for (size_t at = hash & Mask();; at = (at + 1) & Mask()) {
      uint64_t slot = slots_.empty() ? 0 : slots_[at];
      if (slot == 0) return Seen::kNew;
      if (static_cast<uint32_t>(slot >> 32) == hash && KeyOf(static_cast<uint32_t>(slot)) == key)
        return static_cast<uint32_t>(slot) <= listed_ ? Seen::kInList : Seen::kEarlier;
    }
  }
  // A person taken: appended to append, or (a dry run, append null) kept here.
  void AddTaken(const std::string& key, const ListAppend* append) {
    append_ = append;
    if (append == nullptr) {
      taken_ += key;
      takenEnds_.push_back(taken_.size());
    }
    Insert(Hash(key), listed_ + static_cast<uint32_t>(++added_));
  }

 private:
  static uint32_t Hash(std::string_view key) {
    return static_cast<uint32_t>(std::hash<std::string_view>{}(key) >> 32);
  }
  size_t Mask() const { return slots_.size() - 1; }

  void Insert(uint32_t hash, uint32_t number) {
    if (2 * (count_ + 1) > slots_.size()) Grow();
    size_t at = hash & Mask();
    while (slots_[at] != 0) at = (at + 1) & Mask();
    slots_[at] = static_cast<uint64_t>(hash) << 32 | number;
    ++count_;
  }
  void Grow() {
    std::vector<uint64_t> old(std::max<size_t>(1024, 2 * slots_.size()));
    old.swap(slots_);
    for (uint64_t slot : old) {
      if (slot == 0) continue;
      size_t at = (slot >> 32) & Mask();
      while (slots_[at] != 0) at = (at + 1) & Mask();
      slots_[at] = slot;
    }
  }
  // The key of the person numbered so (the list's from 1, then those taken).
  std::string KeyOf(uint32_t number) const {
    uint8_t record[kRecordSize];
    if (number > listed_) {
      size_t index = number - listed_ - 1;
      if (append_ == nullptr) {
        size_t begin = index == 0 ? 0 : takenEnds_[index - 1];
        return taken_.substr(begin, takenEnds_[index] - begin);
      }
      append_->ReadBack(index, record);
      return SameKey(record);
    }
    size_t got = 0;
    if (!ReadAllAt(list_.fd, record, kRecordSize, static_cast<off_t>(number - 1) * kRecordSize,
                   &got) ||
        got != kRecordSize)
      return {};
    return SameKey(record);
  }

  Descriptor list_;
  std::vector<uint64_t> slots_;
  size_t count_ = 0;
  uint32_t listed_ = 0;
  uint64_t added_ = 0;
  const ListAppend* append_ = nullptr;
  std::string taken_;
  std::vector<size_t> takenEnds_;
};

// The report's lines, printed only once the list is written: held here up to a point, then
// in a temporary file of its own (unnamed, in $TMPDIR or /tmp), so that a large import
// never holds them all.
class Report {
 public:
  size_t taken = 0, changed = 0, skipped = 0, cut = 0;  // each contact counted once

  ~Report() {
    if (spill_ >= 0) close(spill_);
  }
  Status Add(const Entry& entry, std::string_view verdict, const std::string& what) {
    bool skip = verdict == "skipped";
    ++(entry.cut ? cut : skip ? skipped : verdict == "taken" ? taken : changed);
    std::string line = "line " + std::to_string(entry.line) + ": ";
    // Mended: a vCard without its END was dropped without a word, with every card after it.
    if (entry.cut) line += "cut: no END:VCARD, ";
    line += std::string(verdict) + ": " + what;
    if (!skip && !entry.note.empty()) line += "; " + entry.note;
    return Put(PrintableUtf8(line) + "\n");
  }
  Status Skip(const Entry& entry, const std::string& what) { return Add(entry, "skipped", what); }
  Status Put(std::string_view line) {
    held_ += line;
    return held_.size() < kHeldMost ? Status(Done{}) : Spill();
  }
  // Every line on standard output, in order.
  Status Print() {
    if (spill_ < 0) return WriteOut(held_);
    if (Status spilled = Spill(); !spilled) return spilled;
    if (lseek(spill_, 0, SEEK_SET) != 0) return SpillFailure(errno);
    held_.resize(kHeldMost);
    for (size_t got = kHeldMost; got == kHeldMost;) {
      if (!ReadAll(spill_, held_.data(), kHeldMost, &got)) return SpillFailure(errno);
      if (Status said = WriteOut(std::string_view(held_).substr(0, got)); !said) return said;
    }
    return Done{};
  }

 private:
  static constexpr size_t kHeldMost = 1 << 20;

  Status Spill() {
    if (spill_ < 0) {
      const char* folder = std::getenv("TMPDIR");
      folder_ = folder != nullptr && folder[0] == '/' ? folder : "/tmp";
      do spill_ = open(folder_.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
      while (spill_ < 0 && errno == EINTR);
      if (spill_ < 0)
        return Failure{exit_status::kCantCreate, "cannot keep the report in a temporary file in " +
                                                     folder_ + ": " + std::strerror(errno)};
    }
    if (!WriteAll(spill_, held_.data(), held_.size())) return SpillFailure(errno);
    held_.clear();
    return Done{};
  }
  Failure SpillFailure(int error) const {
    return SystemFailure(exit_status::kIoError, folder_,
                         "cannot keep the report in a temporary file", error);
  }

  std::string held_;
  std::string folder_;
  int spill_ = -1;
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
  if (!options->Has("--dry-run"))
    if (Status started = StartListIfNone(options->Get("--file"), *list); !started)
      return started.error();
  Result<CsvSource> source = ReadableSource(path);
  if (!source) return source.error();
  Result<std::unique_ptr<ContactFile>> file = ContactFile::Open(source->path);
  if (!file) return file.error();
  Result<std::string_view> head = (*file)->Head();
  if (!head) return head.error();
  Result<Format> format = FindFormat(path, *head, options->Get("--format"));
  // Mended: a windows-1250 CSV lost every Polish letter, and a UTF-16 one was refused.
  // A file that is no vCard is read as CSV in its own character set (a Polish Windows
  // saves windows-1250, Excel's Unicode text UTF-16) and line ends; its header is then
  // looked at again, converted.
  if (format && *format == Format::kVCard) {
    if (options->Has("--charset"))
      return UsageError("--charset is for CSV files: a vCard names its own");
  } else if (format || format.error().status == exit_status::kDataError) {
    Status converted = ConvertCsvSource(path, options->Get("--charset"), &*source);
    if (!converted && (format || converted.error().status == exit_status::kUsage))
      return converted.error();
    if (converted && source->converted) {
      file = ContactFile::Open(source->path);
      if (!file) return file.error();
      head = (*file)->Head();
      if (!head) return head.error();
      format = FindFormat(path, *head, options->Get("--format"));
    }
  }
  if (!format) return format.error();
  // The order of the day and the month in the file's N/N/YYYY birthdays, from all of them.
  DateOrder dateOrder = DateOrder::kUnknown;
  if (*format == Format::kCsv) {
    Result<std::unique_ptr<ContactFile>> first = ContactFile::Open(source->path);
    if (!first) return first.error();
    ContactProblems ignored{0};
    std::optional<CsvColumns> columns;
    DateEvidence evidence;
    Result<size_t> rows = (*first)->ForEachCsvRow(&ignored, [&](const CsvRow& row) -> Status {
      if (columns)
        evidence.Add(*columns, row);
      else
        columns = FindCsvColumns(row);
      return Done{};
    });
    if (!rows) return rows.error();
    if (columns) dateOrder = evidence.Order(*columns);
  }

  // The file is read as a stream, one contact at a time, each checked and written as it
  // comes; the list is locked and its people read when the first contact is there, so that
  // a file that is no contact file is refused first, as when it was read whole.
  ContactProblems problems{kProblemsShown};
  std::optional<FolderLock> lock;
  std::optional<KnownPeople> known;
  ListScan scan;
  Report report;
  std::unique_ptr<ListAppend> append;
  uint64_t added = 0;
  // A cut record's bytes kept beside the list, removed unless the append is done: the list
  // then keeps them itself.
  struct KeptCut {
    std::string path;
    bool done = false;
    ~KeptCut() {
      if (!done && !path.empty()) unlink(path.c_str());
    }
  } keptCut;
  auto start = [&]() -> Status {
    Result<std::optional<FolderLock>> taken = FolderLock::TakeIf(!dryRun, *list);
    if (!taken) return taken.error();
    if (taken->has_value()) lock.emplace(std::move(**taken));
    known.emplace(*list);
    CodePageDetector typed;
    Result<ListScan> scanned = ScanList(*list, [&](uint32_t, RecordBytes bytes) {
      known->AddListed(bytes.data());
      typed.AddRecord(bytes);
    });
    if (!scanned) return scanned.error();
    scan = *scanned;
    // Mended: people imported into a list still in a DOS code page mixed two encodings in it.
    if (std::optional<CodePage> page = typed.Verdict(); page && !options->Has("--force"))
      return Failure{exit_status::kDataError,
                     *list + ": the names look typed under " + std::string(CodePageTitle(*page)) +
                         ", and the new people would be ISO-8859-2 beside them: run solberiantus "
                         "recode --from " +
                         std::string(CodePageOption(*page)) +
                         " first (or import with --force); nothing was changed"};
    return Done{};
  };
  auto take = [&](const Entry& entry) -> Status {
    if (!known)
      if (Status started = start(); !started) return started;
    const ContactFields& contact = entry.reading.contact;
    if (!entry.reading.skipReason.empty())
      return report.Skip(entry, Who(contact) + ": " + entry.reading.skipReason);
    std::string who = Who(contact) + ", " + BirthdayText(contact, "-");
    if (contact.firstName.empty() && contact.lastName.empty() && contact.nickname.empty() &&
        !entry.exact)
      return report.Skip(entry, who + ": no name");
    Result<RecordConversion> conversion = RecordFromContact(contact);
    if (conversion && entry.exact)
      *conversion = RecordConversion{RecordFromListPerson(*entry.exact), {}};
    if (!conversion) return report.Skip(entry, who + ": " + conversion.error().message);
    uint8_t bytes[kRecordSize];
    EncodeRecord(conversion->record, bytes);
    std::string key = SameKey(bytes);
    KnownPeople::Seen seen = known->Find(key);
    if (seen != KnownPeople::Seen::kNew)
      return report.Skip(
          entry, who + (seen == KnownPeople::Seen::kInList ? ": already in the list"
                                                           : ": already earlier in this file"));
    if (!dryRun) {
      if (!append) {
        if (scan.trailingBytes > 0) {
          // Mended: a cut record's bytes at the list's end go to a side file before the append writes over them.
          Result<std::string> kept = KeepCutRecord(*list, scan.records, scan.trailingBytes);
          if (!kept) return kept.error();
          keptCut.path = *kept;
        }
        Result<std::unique_ptr<ListAppend>> opened = ListAppend::Open(*list);
        if (!opened) return opened.error();
        append = std::move(*opened);
      }
      if (Status written = append->Add(std::span<const uint8_t, kRecordSize>(bytes)); !written)
        return written;
    }
    known->AddTaken(key, append.get());
    ++added;
    if (conversion->changes.empty()) {
      return report.Add(entry, "taken", who);
    }
    std::string changes;
    for (const std::string& change : conversion->changes) changes += "; " + change;
    return report.Add(entry, "changed", who + changes);
  };

  if (*format == Format::kVCard) {
    Result<size_t> cards = (*file)->ForEachVCard(
        &problems, [&](size_t line, const VCard& card) { return take(EntryFromCard(line, card)); });
    if (!cards) return cards.error();
    if (*cards == 0) {
      size_t outside = problems.kept.size() + problems.more;
      return Failure{exit_status::kDataError,
                     path + ": not a vCard file: " +
                         (outside == 0 ? std::string("it is empty or blank")
                                       : "no BEGIN:VCARD in it, only " + std::to_string(outside) +
                                             " lines outside any vCard")};
    }
  } else {
    if (!SameIgnoringCase(source->charset, "UTF-8"))
      if (Status told = report.Put("the file read as " + PrintableUtf8(source->charset) + "\n");
          !told)
        return told.error();
    std::optional<CsvColumns> columns;
    Result<size_t> rows = (*file)->ForEachCsvRow(&problems, [&](const CsvRow& row) -> Status {
      if (!columns) {
        columns = FindCsvColumns(row);
        return Done{};
      }
      if (!columns->Usable()) return Done{};
      return take(Entry{row.line, ContactFromCsvRow(*columns, row, dateOrder), std::nullopt});
    });
    if (!rows) return rows.error();
    if (!columns || !columns->Usable())
      return Failure{
          exit_status::kDataError,
          path + ": not a contact CSV file: its first line names no Birthday and name columns"};
  }
  if (!known)
    if (Status started = start(); !started) return started.error();
  if (append)
    if (Status written = append->Commit(); !written) return written.error();
  keptCut.done = true;

  WarnCutRecord(*list, scan, keptCut.path);
  for (const std::string& problem : problems.kept) Warn("warning: " + path + ": " + problem);
  if (problems.more > 0)
    Warn("warning: " + path + ": " + std::to_string(problems.more) + " more lines left out");
  Status put = report.Put(
      std::to_string(report.taken) + " taken, " + std::to_string(report.changed) + " changed, " +
      std::to_string(report.skipped) + " skipped" +
      (report.cut > 0 ? ", " + std::to_string(report.cut) + " cut" : std::string()) + ": " +
      (dryRun ? "nothing written (dry run)"
              : std::to_string(added) + " added to " + PrintableUtf8(*list)) +
      "\n");
  if (!put) return put.error();
  if (Status said = report.Print(); !said) return said.error();
  return exit_status::kOk;
}
