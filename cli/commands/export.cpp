// export: the list's birthdays out as iCalendar, vCards or CSV, for calendars and phones.
#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>

#include "calendar/calendar.h"
#include "cli/commands.h"
#include "cli/formats/contact.h"
#include "cli/formats/csv_write.h"
#include "cli/formats/display_name.h"
#include "cli/formats/entry_uid.h"
#include "cli/formats/ics_write.h"
#include "cli/formats/vcard_write.h"
#include "cli/listfile/list_file.h"
#include "cli/listfile/output_file.h"
#include "cli/listfile/paths.h"
#include "cli/options.h"
#include "cli/reminders/name_days.h"
#include "cli/sync/export_identities.h"

namespace {

enum class Format { kIcs, kVcf, kCsv };

constexpr OptionSpec kSpecs[] = {
    {"--format", true}, {"--vcard-version", true}, {"--name-days", true},
    {"-o", true},       {"--file", true},
};

// DTSTAMP says when the events were last revised in their store, so it is the list's
// modification time; SOURCE_DATE_EPOCH, when set to a number, overrides it. Either way the
// same list gives the same bytes.
time_t EventStamp(const struct stat& list) {
  const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
  if (epoch != nullptr) {
    long long seconds = 0;
    const char* end = epoch + std::strlen(epoch);
    auto [at, error] = std::from_chars(epoch, end, seconds);
    if (error == std::errc{} && at == end && at != epoch && seconds >= 0)
      return static_cast<time_t>(seconds);
  }
  return list.st_mtime;
}

}  // namespace

Result<int> RunExport(CommandArgs args) {
  Result<ParsedOptions> options = ParseOptions(args, kSpecs);
  if (!options) return options.error();
  if (!options->positional.empty())
    return UsageError("unexpected argument " + options->positional.front());
  std::string formatName = options->Get("--format");
  Format format;
  if (formatName == "ics")
    format = Format::kIcs;
  else if (formatName == "vcf")
    format = Format::kVcf;
  else if (formatName == "csv")
    format = Format::kCsv;
  else if (!options->Has("--format"))
    return UsageError("--format is needed: ics, vcf or csv");
  else
    return UsageError("--format takes ics, vcf or csv, not '" + formatName + "'");
  VCardVersion version = VCardVersion::k40;
  if (options->Has("--vcard-version")) {
    std::string given = options->Get("--vcard-version");
    if (format != Format::kVcf) return UsageError("--vcard-version goes with --format vcf");
    if (given == "3.0")
      version = VCardVersion::k30;
    else if (given != "4.0")
      return UsageError("--vcard-version takes 3.0 or 4.0, not '" + given + "'");
  }
  bool nameDays = false;  // one more yearly event a person: the main name day
  if (options->Has("--name-days")) {
    std::string given = options->Get("--name-days");
    if (format != Format::kIcs) return UsageError("--name-days goes with --format ics");
    if (given == "main")
      nameDays = true;
    else if (given != "off")
      return UsageError("--name-days takes main or off, not '" + given + "'");
  }
  OwnNameDays own;
  if (nameDays)
    if (Result<std::string> ownPath = OwnNameDaysPath(); ownPath) {
      Result<OwnNameDays> loaded = LoadOwnNameDays(*ownPath);
      if (loaded)
        own = std::move(*loaded);
      else
        Warn("warning: " + loaded.error().message + "; the calendar's name days alone are written");
    }
  Result<std::string> listPath = ListPath(options->Get("--file"));
  if (!listPath) return listPath.error();

  struct stat listInfo;
  if (stat(listPath->c_str(), &listInfo) != 0)
    return Failure{exit_status::kNoInput, *listPath + ": " + std::strerror(errno)};
  std::string outputPath = options->Get("-o");
  struct stat outputInfo;
  // Mended: -o naming the list itself would replace the birthdays with the export.
  if (!outputPath.empty() && stat(outputPath.c_str(), &outputInfo) == 0 &&
      outputInfo.st_dev == listInfo.st_dev && outputInfo.st_ino == listInfo.st_ino)
    return UsageError("-o " + outputPath + " is the list itself");

  // The iCalendar module is loaded only for ics, and before any output file is made.
  std::optional<IcsWriter> ics;
  if (format == Format::kIcs) {
    Result<IcsWriter> loaded = IcsWriter::Load(SystemToday(), EventStamp(listInfo));
    if (!loaded) return loaded.error();
    ics.emplace(*loaded);
  }
  Result<std::unique_ptr<Output>> output = Output::Open(outputPath);
  if (!output) return output.error();
  Output& out = **output;

  // With -o, each person keeps the UID that the last export to that file gave them, found
  // again as the sync finds people; without it, the UID is the content's own.
  EntryUids uids;
  std::vector<std::string> given;
  std::vector<RememberedIdentity> remembered;
  std::string identitiesPath, outputName;
  if (!outputPath.empty() && format != Format::kCsv) {
    outputName = AbsolutePath(outputPath);
    identitiesPath = ExportIdentitiesPath(*listPath, outputName);
    Result<std::vector<RememberedIdentity>> read = ReadExportIdentities(identitiesPath);
    if (!read)
      Warn("warning: " + read.error().message + "; the people get their identities afresh");
    std::vector<PersonFields> people;
    std::vector<BirthdayRecord> records;
    Result<ListScan> first = ScanList(*listPath, [&](uint32_t, RecordBytes bytes) {
      BirthdayRecord record;
      DecodeRecord(bytes.data(), &record);
      records.push_back(record);
      people.push_back(ListPersonFromRecord(record));
    });
    if (!first) return first.error();
    given = IdentitiesFor(people, read ? *read : std::vector<RememberedIdentity>{},
                          [&](size_t index) { return uids.Next(records[index]); });
    for (size_t i = 0; i < people.size(); ++i) remembered.push_back({given[i], people[i]});
  }
  auto uidOf = [&](uint32_t number, const BirthdayRecord& record) {
    return number - 1 < given.size() ? given[number - 1] : uids.Next(record);
  };
  if (format == Format::kIcs) out.Write(ics->Begin());
  if (format == Format::kCsv) out.Write(CsvHeader());
  uint32_t impossible = 0;
  uint32_t commonLeapDays = 0;  // of the impossible: 29 February of a common year
  uint32_t longYears = 0;
  Result<ListScan> scan = ScanList(*listPath, [&](uint32_t number, RecordBytes bytes) {
    BirthdayRecord record;
    DecodeRecord(bytes.data(), &record);
    std::string uid = uidOf(number, record);  // in the list's order, for every entry
    if (!IsRealDate(record)) {
      ++impossible;
      return;
    }
    if (format == Format::kIcs) {
      out.Write(ics->Event(BirthdayEvent{"Urodziny " + DisplayName(record), uid, record.day,
                                         record.month, record.year}));
      if (nameDays) {
        auto text = [](const ShortText& t) {
          return std::string_view(reinterpret_cast<const char*>(t.chars), t.length);
        };
        for (const NameDay& day : NameDaysOf(text(record.firstName), text(record.nickname), &own))
          if (day.main)  // its own UID, as stable as the birthday's
            out.Write(ics->Event(BirthdayEvent{"Imieniny " + DisplayName(record), uid + "-imieniny",
                                               day.day, day.month, 0}));
      }
      return;
    }
    ContactFields person = ContactFromRecord(record);
    // Mended: 29 February of a common year no longer goes out, for contact programs drop it unsaid.
    if (!DateExists(person.day, person.month, HasKnownYear(person) ? person.year : 0)) {
      ++impossible;
      ++commonLeapDays;
      return;
    }
    if (person.year != 0 && !HasKnownYear(person)) ++longYears;
    if (format == Format::kVcf)
      out.Write(WriteVCard(ListPersonFromRecord(record), uid, version));
    else
      out.Write(CsvRow(person));
  });
  if (!scan) return scan.error();
  if (format == Format::kIcs) out.Write(ics->End());
  Status finished = out.Finish();
  if (!finished) return finished.error();
  if (!identitiesPath.empty() && scan->records == remembered.size())
    if (Status kept = WriteExportIdentities(identitiesPath, outputName, remembered); !kept)
      Warn("warning: " + kept.error().message +
           "; the next export gives the people their identities afresh");

  WarnTrailingBytes(*listPath, *scan);
  if (impossible > 0) {
    std::string why = commonLeapDays == 0 ? ""
                                          : " (" + std::to_string(commonLeapDays) +
                                                " on 29 February of a common year)";
    Warn(std::to_string(impossible) + " of " + std::to_string(scan->records) +
         " records have impossible dates and were left out" + why);
  }
  if (longYears > 0)
    Warn(std::to_string(longYears) + " records have a year past 9999 and were written without it");
  return exit_status::kOk;
}
