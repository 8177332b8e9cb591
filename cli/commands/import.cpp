// import: people from a phone's vCards or a contact export's CSV, appended to the list.
// What it prints is for a person, all of it in the user's language: the report's lines
// ("line N: taken: ..."), its totals and the warnings. No script reads them (import has no
// output for scripts); what the program itself tells apart (the verdicts, the readers'
// "line N: " marks) is kept apart from the words.
#include <fcntl.h>
#include <locale.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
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
#include "cli/listfile/list_change.h"
#include "cli/listfile/list_file.h"
#include "cli/listfile/output_file.h"
#include "cli/listfile/paths.h"
#include "cli/options.h"
#include "cli/text/code_pages.h"
#include "cli/text/latin2.h"
#include "cli/text/translate.h"
#include "cli/warn.h"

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
  if (!option.empty())
    return UsageError(Printf(_("--format takes vcf or csv, not '%s'"), option.c_str()));
  if (LooksLikeVCard(text)) return Format::kVCard;
  std::vector<std::string> ignored;
  CsvTable table = ReadCsv(text.substr(0, text.find('\n')), &ignored);
  if (!table.rows.empty() && FindCsvColumns(table.rows[0]).Usable()) return Format::kCsv;
  return Failure{
      exit_status::kDataError,
      Printf(_("%s: neither vCards nor a contact CSV file (give --format if it is one of them)"),
             path.c_str())};
}

// What makes two records the same person: the three texts and the date.
std::string SameKey(const uint8_t* bytes) {
  std::string key;
  AppendPersonKey(bytes, &key);
  return key;
}

// A name without the blanks at either end and in lower case, as far as the C library's
// Unicode tables know its letters ("ŁUKASZ" as "łukasz"); bytes that are no UTF-8 as they are.
std::string Folded(std::string_view utf8) {
  static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
  std::string text = TrimBlanks(utf8);
  if (unicode == locale_t{}) return AsciiUpper(text);
  locale_t was = uselocale(unicode);
  std::string folded;
  std::mbstate_t in{};
  for (size_t at = 0; at < text.size();) {
    wchar_t wide;
    size_t used = std::mbrtowc(&wide, text.data() + at, text.size() - at, &in);
    if (used == 0 || used > text.size() - at) {  // a NUL, or no UTF-8 here
      folded += text[at++];
      in = {};
      continue;
    }
    char bytes[MB_LEN_MAX];
    std::mbstate_t out{};
    size_t made = std::wcrtomb(bytes, static_cast<wchar_t>(std::towlower(wide)), &out);
    if (made > sizeof bytes)
      folded.append(text, at, used);
    else
      folded.append(bytes, made);
    at += used;
  }
  uselocale(was);
  return folded;
}

// What tells two contacts of one file apart: what the contact says, its names as the file
// has them but for their case and the blanks at either end, and its date.
std::string SourceKey(const ContactFields& contact) {
  std::string key;
  for (const std::string* text : {&contact.firstName, &contact.lastName, &contact.nickname}) {
    std::string folded = Folded(*text);
    key += std::to_string(folded.size()) + ":" + folded;
  }
  for (uint16_t number : {contact.day, contact.month, contact.year})
    key += std::to_string(number) + ".";
  return key;
}

std::string Who(const ContactFields& contact) {
  std::string name = DisplayName(contact);
  return name.empty() ? std::string(_("(no name)")) : name;
}

// An open-addressed table of nonzero 64-bit slots, at most half full; a slot's place comes
// from its bits above shift.
class Slots {
 public:
  explicit Slots(int shift) : shift_(shift) {}

  // The first slot from place on for which match holds; null when an empty one comes first.
  template <class Match>
  uint64_t* Find(uint64_t place, const Match& match) {
    if (slots_.empty()) return nullptr;
    for (size_t at = place & Mask();; at = (at + 1) & Mask()) {
      if (slots_[at] == 0) return nullptr;
      if (match(slots_[at])) return &slots_[at];
    }
  }
  void Insert(uint64_t slot) {
    if (2 * (count_ + 1) > slots_.size()) Grow();
    Put(slot);
    ++count_;
  }

 private:
  size_t Mask() const { return slots_.size() - 1; }
  void Put(uint64_t slot) {
    size_t at = (slot >> shift_) & Mask();
    while (slots_[at] != 0) at = (at + 1) & Mask();
    slots_[at] = slot;
  }
  void Grow() {
    std::vector<uint64_t> old(std::max<size_t>(1024, 2 * slots_.size()));
    old.swap(slots_);
    for (uint64_t slot : old)
      if (slot != 0) Put(slot);
  }

  int shift_;
  std::vector<uint64_t> slots_;
  size_t count_ = 0;
};

// The people of the list, and the contacts of the file met so far. A contact is "earlier in
// this file" when an earlier one says the same (SourceKey); it is "in the list" when its
// record is one of the list's that no earlier contact of the file was found as. So contacts
// that say different things but become one record (names in letters that ISO-8859-2 lacks)
// all come in, unless the list holds that record as often already. Memory: 8 bytes a person
// of the list (32 bits of its record's hash, and its number, marked once a contact was found
// as it; the record itself is read back from the list when a hash matches) and 8 a contact
// (63 bits of its SourceKey's hash, and whether it was found in the list).
class KnownPeople {
 public:
  enum class Seen { kNew, kInList, kEarlier };

  explicit KnownPeople(const std::string& list) {
    do list_.fd = open(list.c_str(), O_RDONLY | O_CLOEXEC);
    while (list_.fd < 0 && errno == EINTR);
  }
  // The list's own people, in order, as the scan reads them.
  void AddListed(const uint8_t* record) {
    listed_.Insert(uint64_t{RecordHash(SameKey(record))} << 32 | ++listedCount_);
  }
  // Whether a contact saying source and becoming the record of recordKey is known, and
  // where from; it is known from now on.
  Seen Meet(std::string_view source, const std::string& recordKey) {
    uint64_t said = std::hash<std::string_view>{}(source) & ~kInListMark;
    if (said == 0) said = 2;
    if (uint64_t* met =
            sources_.Find(said >> 1, [&](uint64_t slot) { return (slot & ~kInListMark) == said; }))
      return (*met & kInListMark) != 0 ? Seen::kInList : Seen::kEarlier;
    uint32_t hash = RecordHash(recordKey);
    uint64_t* listed = listed_.Find(hash, [&](uint64_t slot) {
      return static_cast<uint32_t>(slot >> 32) == hash && (slot & kFoundMark) == 0 &&
             KeyOf(static_cast<uint32_t>(slot)) == recordKey;
    });
    if (listed != nullptr) *listed |= kFoundMark;
    sources_.Insert(said | (listed != nullptr ? kInListMark : 0));
    return listed != nullptr ? Seen::kInList : Seen::kNew;
  }

 private:
  static constexpr uint64_t kFoundMark = uint64_t{1} << 31;  // in a slot of listed_
  static constexpr uint64_t kInListMark = 1;                 // in a slot of sources_

  static uint32_t RecordHash(std::string_view key) {
    return static_cast<uint32_t>(std::hash<std::string_view>{}(key) >> 32);
  }
  // The record key of the list's person numbered so (from 1).
  std::string KeyOf(uint32_t number) const {
    uint8_t record[kRecordSize];
    size_t got = 0;
    off_t at = static_cast<off_t>((number & ~kFoundMark) - 1) * kRecordSize;
    if (!ReadAllAt(list_.fd, record, kRecordSize, at, &got) || got != kRecordSize) return {};
    return SameKey(record);
  }

  Descriptor list_;
  Slots listed_{32}, sources_{1};
  uint32_t listedCount_ = 0;
};

enum class Verdict { kTaken, kChanged, kSkipped };

// An entry's line of the report: where it starts, whether it is a vCard without its END,
// the verdict and what was taken or why not.
std::string VerdictLine(size_t line, bool cut, Verdict verdict, const char* what) {
  switch (verdict) {
    case Verdict::kTaken:
      return cut ? Printf(_("line %zu: cut: no END:VCARD, taken: %s"), line, what)
                 : Printf(_("line %zu: taken: %s"), line, what);
    case Verdict::kChanged:
      return cut ? Printf(_("line %zu: cut: no END:VCARD, changed: %s"), line, what)
                 : Printf(_("line %zu: changed: %s"), line, what);
    case Verdict::kSkipped: break;
  }
  return cut ? Printf(_("line %zu: cut: no END:VCARD, skipped: %s"), line, what)
             : Printf(_("line %zu: skipped: %s"), line, what);
}

// The report's lines, printed only once the list is written: held here up to a point, then
// in a temporary file of its own (unnamed, in $TMPDIR or /tmp), so that a large import
// never holds them all.
class Report {
 public:
  size_t taken = 0, changed = 0, skipped = 0, cut = 0;  // each contact counted once

  ~Report() {
    if (spill_ >= 0) close(spill_);
  }
  Status Add(const Entry& entry, Verdict verdict, const std::string& what) {
    bool skip = verdict == Verdict::kSkipped;
    ++(entry.cut ? cut : skip ? skipped : verdict == Verdict::kTaken ? taken : changed);
    // Mended: a vCard without its END was dropped without a word, with every card after it.
    std::string line = VerdictLine(entry.line, entry.cut, verdict, what.c_str());
    if (!skip && !entry.note.empty()) line += "; " + entry.note;
    return Put(PrintableUtf8(line) + "\n");
  }
  Status Skip(const Entry& entry, const std::string& what) {
    return Add(entry, Verdict::kSkipped, what);
  }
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
        return Failure{exit_status::kCantCreate,
                       Printf(_("cannot keep the report in a temporary file in %s: %s"),
                              folder_.c_str(), std::strerror(errno))};
    }
    if (!WriteAll(spill_, held_.data(), held_.size())) return SpillFailure(errno);
    held_.clear();
    return Done{};
  }
  Failure SpillFailure(int error) const {
    return SystemFailure(exit_status::kIoError, folder_,
                         _("cannot keep the report in a temporary file"), error);
  }

  std::string held_;
  std::string folder_;
  int spill_ = -1;
};

// The file to import, open at its start, and how to read it.
struct ContactInput {
  CsvSource source;
  std::unique_ptr<ContactFile> file;
  Format format = Format::kVCard;
  DateOrder dateOrder = DateOrder::kUnknown;  // of a CSV file's N/N/YYYY birthdays
};

// The source opened (again) at its start, and its head.
Result<std::string_view> OpenHead(ContactInput* input) {
  Result<std::unique_ptr<ContactFile>> file = ContactFile::Open(input->source.path);
  if (!file) return file.error();
  input->file = std::move(*file);
  return input->file->Head();
}

// The order of the day and the month in a CSV file's N/N/YYYY birthdays, from all of them.
Result<DateOrder> CsvDateOrder(const std::string& sourcePath) {
  Result<std::unique_ptr<ContactFile>> first = ContactFile::Open(sourcePath);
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
  return columns ? evidence.Order(*columns) : DateOrder::kUnknown;
}

Result<ContactInput> OpenInput(const std::string& path, const ParsedOptions& options) {
  Result<CsvSource> source = ReadableSource(path);
  if (!source) return source.error();
  ContactInput input{std::move(*source), nullptr};
  Result<std::string_view> head = OpenHead(&input);
  if (!head) return head.error();
  Result<Format> format = FindFormat(path, *head, options.Get("--format"));
  // Mended: a windows-1250 CSV lost every Polish letter, and a UTF-16 one was refused.
  // A file that is no vCard is read as CSV in its own character set (a Polish Windows
  // saves windows-1250, Excel's Unicode text UTF-16) and line ends, and so is a vCard file
  // in UTF-16; its head is then looked at again, converted.
  // Mended: a vCard file in UTF-16 given --format vcf was refused as holding no vCard.
  if (format && *format == Format::kVCard && !HasUtf16Mark(*head)) {
    if (options.Has("--charset"))
      return UsageError(_("--charset is for CSV files: a vCard names its own"));
  } else if (format || format.error().status == exit_status::kDataError) {
    Status converted = ConvertCsvSource(path, options.Get("--charset"), &input.source);
    if (!converted && (format || converted.error().status == exit_status::kUsage))
      return converted.error();
    if (converted && input.source.converted) {
      head = OpenHead(&input);
      if (!head) return head.error();
      format = FindFormat(path, *head, options.Get("--format"));
    }
  }
  if (!format) return format.error();
  input.format = *format;
  if (input.format == Format::kCsv) {
    Result<DateOrder> order = CsvDateOrder(input.source.path);
    if (!order) return order.error();
    input.dateOrder = *order;
  }
  return input;
}

// One import. The file is read as a stream, one contact at a time, each checked and written
// as it comes; the list is locked and its people read when the first contact is there, so
// that a file that is no contact file is refused first, as when it was read whole.
class Import {
 public:
  Import(const ParsedOptions& options, std::string path, std::string list)
      : options_(options),
        path_(std::move(path)),
        list_(std::move(list)),
        dryRun_(options.Has("--dry-run")) {}

  Status Read(ContactInput& input) {
    // A file read converted (a vCard file in UTF-16 too) says from what.
    if (!input.source.charset.empty() && !SameIgnoringCase(input.source.charset, "UTF-8"))
      if (Status told = report_.Put(
              Printf(_("the file read as %s"), PrintableUtf8(input.source.charset).c_str()) + "\n");
          !told)
        return told;
    return input.format == Format::kVCard ? ReadVCards(*input.file) : ReadCsv(input);
  }
  // The people written and flushed, then the warnings and the report.
  Status Finish() {
    if (!change_)
      if (Status started = Start(); !started) return started;
    if (Status written = change_->Commit(); !written) return written;
    change_->WarnCut();
    for (const std::string& problem : problems_.kept)
      Warn(Printf(_("warning: %s: %s"), path_.c_str(), ProblemText(problem).c_str()));
    if (problems_.more > 0)
      Warn(Printf(ngettext("warning: %s: %zu more lines left out",
                           "warning: %s: %zu more lines left out", problems_.more),
                  path_.c_str(), problems_.more));
    if (Status put = report_.Put(TotalsLine()); !put) return put;
    return report_.Print();
  }

 private:
  // The list locked (unless this is a dry run) and its people read.
  Status Start() {
    known_.emplace(list_);
    CodePageDetector typed;
    Result<ListChange> opened =
        ListChange::Open(list_, dryRun_ ? ListChange::Mode::kDryRun : ListChange::Mode::kWrite,
                         [&](uint32_t, RecordBytes bytes) {
                           known_->AddListed(bytes.data());
                           typed.AddRecord(bytes);
                         });
    if (!opened) return opened.error();
    change_.emplace(std::move(*opened));
    // Mended: people imported into a list still in a DOS code page mixed two encodings in it.
    if (std::optional<CodePage> page = typed.Verdict(); page && !options_.Has("--force"))
      return Failure{
          exit_status::kDataError,
          Printf(*page == CodePage::kCp852
                     ? _("%s: the names look typed under code page 852, and the new people would "
                         "be ISO-8859-2 beside them: run solberiantus recode --from cp852 first "
                         "(or import with --force); nothing was changed")
                     : _("%s: the names look typed under the Mazovia code, and the new people "
                         "would be ISO-8859-2 beside them: run solberiantus recode --from mazovia "
                         "first (or import with --force); nothing was changed"),
                 list_.c_str())};
    return Done{};
  }

  // One contact: skipped, with the reason, or added to the list.
  Status Take(const Entry& entry) {
    if (!change_)
      if (Status started = Start(); !started) return started;
    const ContactFields& contact = entry.reading.contact;
    if (!entry.reading.skipReason.empty())
      return report_.Skip(entry, Who(contact) + ": " + entry.reading.skipReason);
    std::string who = Who(contact) + ", " + BirthdayText(contact, "-");
    if (contact.firstName.empty() && contact.lastName.empty() && contact.nickname.empty() &&
        !entry.exact)
      return report_.Skip(entry, Printf(_("%s: no name"), who.c_str()));
    Result<RecordConversion> conversion = RecordFromContact(contact);
    if (conversion && entry.exact)
      *conversion = RecordConversion{RecordFromListPerson(*entry.exact), {}};
    if (!conversion) return report_.Skip(entry, who + ": " + conversion.error().message);
    uint8_t bytes[kRecordSize];
    EncodeRecord(conversion->record, bytes);
    // Mended: two contacts that only became alike in ISO-8859-2 (张伟 and 张娜, both "? ?") were taken as one.
    KnownPeople::Seen seen = known_->Meet(SourceKey(contact), SameKey(bytes));
    if (seen != KnownPeople::Seen::kNew)
      return report_.Skip(
          entry, Printf(seen == KnownPeople::Seen::kInList ? _("%s: already in the list")
                                                           : _("%s: already earlier in this file"),
                        who.c_str()));
    if (Status written = change_->Add(std::span<const uint8_t, kRecordSize>(bytes)); !written)
      return written;
    if (conversion->changes.empty()) return report_.Add(entry, Verdict::kTaken, who);
    std::string changes;
    for (const std::string& change : conversion->changes) changes += "; " + change;
    return report_.Add(entry, Verdict::kChanged, who + changes);
  }

  Status ReadVCards(ContactFile& file) {
    Result<size_t> cards = file.ForEachVCard(&problems_, [&](size_t line, const VCard& card) {
      return Take(EntryFromCard(line, card));
    });
    if (!cards) return cards.error();
    if (*cards > 0) return Done{};
    size_t outside = problems_.kept.size() + problems_.more;
    if (outside == 0)
      return Failure{exit_status::kDataError,
                     Printf(_("%s: not a vCard file: it is empty or blank"), path_.c_str())};
    return Failure{exit_status::kDataError,
                   Printf(ngettext("%s: not a vCard file: no BEGIN:VCARD in it, only %zu lines "
                                   "outside any vCard",
                                   "%s: not a vCard file: no BEGIN:VCARD in it, only %zu lines "
                                   "outside any vCard",
                                   outside),
                          path_.c_str(), outside)};
  }

  // The rows after the header, read by the columns that it names.
  Status ReadCsv(ContactInput& input) {
    std::optional<CsvColumns> columns;
    Result<size_t> rows = input.file->ForEachCsvRow(&problems_, [&](const CsvRow& row) -> Status {
      if (!columns) {
        columns = FindCsvColumns(row);
        return Done{};
      }
      if (!columns->Usable()) return Done{};
      return Take(Entry{row.line, ContactFromCsvRow(*columns, row, input.dateOrder), std::nullopt});
    });
    if (!rows) return rows.error();
    if (!columns || !columns->Usable())
      return Failure{exit_status::kDataError,
                     Printf(_("%s: not a contact CSV file: its first line names no Birthday and "
                              "name columns"),
                            path_.c_str())};
    // Mended: a CSV file of a header alone was an import done, though it held no contact.
    if (*rows < 2)
      return Failure{exit_status::kDataError,
                     Printf(_("%s: no contact in it: only its header line"), path_.c_str())};
    return Done{};
  }

  // The totals, each counted through ngettext, which picks the translation's plural form
  // (English says them the same for 1 and for many).
  std::string TotalsLine() const {
    // TRANSLATORS: the import's totals, "3 taken, 1 changed, 2 skipped, 1 cut": contacts.
    std::string line = Printf(ngettext("%zu taken", "%zu taken", report_.taken), report_.taken);
    line += ", " + Printf(ngettext("%zu changed", "%zu changed", report_.changed), report_.changed);
    line += ", " + Printf(ngettext("%zu skipped", "%zu skipped", report_.skipped), report_.skipped);
    if (report_.cut > 0)
      line += ", " + Printf(ngettext("%zu cut", "%zu cut", report_.cut), report_.cut);
    line += ": ";
    if (dryRun_) return line + _("nothing written (dry run)") + "\n";
    auto added = static_cast<size_t>(change_->Added());
    return line +
           Printf(ngettext("%zu added to %s", "%zu added to %s", added), added,
                  PrintableUtf8(list_).c_str()) +
           "\n";
  }

  const ParsedOptions& options_;
  std::string path_, list_;
  bool dryRun_;
  ContactProblems problems_{kProblemsShown};
  std::optional<KnownPeople> known_;
  std::optional<ListChange> change_;
  Report report_;
};

}  // namespace

Result<int> RunImport(CommandArgs args) {
  Result<ParsedOptions> options = ParseOptions(args, kOptions);
  if (!options) return options.error();
  if (options->positional.size() != 1) return UsageError(_("import takes one FILE"));
  const std::string& path = options->positional[0];
  Result<std::string> list = ListPath(options->Get("--file"));
  if (!list) return list.error();
  if (!options->Has("--dry-run"))
    if (Status started = StartListIfNone(options->Get("--file"), *list); !started)
      return started.error();
  Result<ContactInput> input = OpenInput(path, *options);
  if (!input) return input.error();
  Import import(*options, path, *list);
  if (Status read = import.Read(*input); !read) return read.error();
  if (Status finished = import.Finish(); !finished) return finished.error();
  return exit_status::kOk;
}
