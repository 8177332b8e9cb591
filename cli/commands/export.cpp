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
#include "cli/listfile/lock.h"
#include "cli/listfile/output_file.h"
#include "cli/listfile/paths.h"
#include "cli/options.h"
#include "cli/reminders/name_days.h"
#include "cli/reminders/reminder_dates.h"
#include "cli/sync/export_identities.h"
#include "cli/text/translate.h"
#include "cli/warn.h"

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

// What export was asked for.
struct ExportRequest {
  Format format = Format::kIcs;
  VCardVersion version = VCardVersion::k40;
  bool nameDays = false;  // one more yearly event a person: the main name day
  OwnNameDays own;
  std::string list, output;  // output empty: standard output
};

Result<Format> FormatOf(const ParsedOptions& options) {
  std::string formatName = options.Get("--format");
  if (formatName == "ics") return Format::kIcs;
  if (formatName == "vcf") return Format::kVcf;
  if (formatName == "csv") return Format::kCsv;
  if (!options.Has("--format")) return UsageError(_("--format is needed: ics, vcf or csv"));
  return UsageError(Printf(_("--format takes ics, vcf or csv, not '%s'"), formatName.c_str()));
}

Result<VCardVersion> VersionOf(const ParsedOptions& options, Format format) {
  if (!options.Has("--vcard-version")) return VCardVersion::k40;
  std::string given = options.Get("--vcard-version");
  if (format != Format::kVcf) return UsageError(_("--vcard-version goes with --format vcf"));
  if (given == "3.0") return VCardVersion::k30;
  if (given != "4.0")
    return UsageError(Printf(_("--vcard-version takes 3.0 or 4.0, not '%s'"), given.c_str()));
  return VCardVersion::k40;
}

// --name-days, and with main the user's own name days beside the calendar's.
Status ReadNameDays(const ParsedOptions& options, ExportRequest* request) {
  if (!options.Has("--name-days")) return Done{};
  std::string given = options.Get("--name-days");
  if (request->format != Format::kIcs) return UsageError(_("--name-days goes with --format ics"));
  if (given == "main")
    request->nameDays = true;
  else if (given != "off")
    return UsageError(Printf(_("--name-days takes main or off, not '%s'"), given.c_str()));
  if (!request->nameDays) return Done{};
  if (Result<std::string> ownPath = OwnNameDaysPath(); ownPath) {
    Result<OwnNameDays> loaded = LoadOwnNameDays(*ownPath);
    if (loaded)
      request->own = std::move(*loaded);
    else
      Warn(Printf(_("warning: %s; the calendar's name days alone are written"),
                  loaded.error().message.c_str()));
  }
  return Done{};
}

Result<ExportRequest> ReadRequest(CommandArgs args) {
  Result<ParsedOptions> options = ParseOptions(args, kSpecs);
  if (!options) return options.error();
  if (!options->positional.empty())
    return UsageError(Printf(_("unexpected argument %s"), options->positional.front().c_str()));
  ExportRequest request;
  Result<Format> format = FormatOf(*options);
  if (!format) return format.error();
  request.format = *format;
  Result<VCardVersion> version = VersionOf(*options, request.format);
  if (!version) return version.error();
  request.version = *version;
  if (Status read = ReadNameDays(*options, &request); !read) return read.error();
  Result<std::string> listPath = ListPath(options->Get("--file"));
  if (!listPath) return listPath.error();
  request.list = *listPath;
  request.output = options->Get("-o");
  return request;
}

// The list's status (its modification time stamps the events), with -o checked not to name
// the list itself.
Result<struct stat> CheckPaths(const ExportRequest& request) {
  struct stat listInfo;
  if (stat(request.list.c_str(), &listInfo) != 0)
    return Failure{exit_status::kNoInput, request.list + ": " + std::strerror(errno)};
  struct stat outputInfo;
  // Mended: -o naming the list itself would replace the birthdays with the export.
  if (!request.output.empty() && stat(request.output.c_str(), &outputInfo) == 0 &&
      outputInfo.st_dev == listInfo.st_dev && outputInfo.st_ino == listInfo.st_ino)
    return UsageError(Printf(_("-o %s is the list itself"), request.output.c_str()));
  return listInfo;
}

// The people's UIDs. With -o, each person keeps the UID that the last export to that file
// gave them, found again as the sync finds people; without it, the UID is the content's own.
struct Identities {
  EntryUids uids;
  std::vector<std::string> given;  // by the list's order, from the last export's
  std::vector<RememberedIdentity> remembered;
  std::string path, outputName;  // path empty: none are remembered

  // Reads what the last export to request's output remembered, and gives every person theirs.
  Status Find(const ExportRequest& request) {
    if (request.output.empty() || request.format == Format::kCsv) return Done{};
    outputName = AbsolutePath(request.output);
    path = ExportIdentitiesPath(request.list, outputName);
    Result<std::vector<RememberedIdentity>> read = ReadExportIdentities(path);
    if (!read)
      Warn(Printf(_("warning: %s; the people get their identities afresh"),
                  read.error().message.c_str()));
    std::vector<PersonFields> people;
    std::vector<BirthdayRecord> records;
    Result<ListScan> first = ScanList(request.list, [&](uint32_t, RecordBytes bytes) {
      BirthdayRecord record;
      DecodeRecord(bytes.data(), &record);
      records.push_back(record);
      people.push_back(ListPersonFromRecord(record));
    });
    if (!first) return first.error();
    given = IdentitiesFor(people, read ? *read : std::vector<RememberedIdentity>{},
                          [&](size_t index) { return uids.Next(records[index]); });
    for (size_t i = 0; i < people.size(); ++i) remembered.push_back({given[i], people[i]});
    return Done{};
  }
  std::string Of(uint32_t number, const BirthdayRecord& record) {
    return number - 1 < given.size() ? given[number - 1] : uids.Next(record);
  }
  // What was given, kept for the next export, when the list was as it was read.
  void Keep(uint32_t records) const {
    if (path.empty() || records != remembered.size()) return;
    if (Status kept = WriteExportIdentities(path, outputName, remembered); !kept)
      Warn(Printf(_("warning: %s; the next export gives the people their identities afresh"),
                  kept.error().message.c_str()));
  }
};

// The list's people written out in the format, one at a time, and those left out counted.
class PeopleWriter {
 public:
  PeopleWriter(const ExportRequest& request, const IcsWriter* ics, Output& out, Identities& ids)
      : request_(request), ics_(ics), out_(out), ids_(ids) {}

  void Put(uint32_t number, RecordBytes bytes) {
    BirthdayRecord record;
    DecodeRecord(bytes.data(), &record);
    std::string uid = ids_.Of(number, record);  // in the list's order, for every entry
    if (!IsRealDate(record)) {
      ++impossible;
      return;
    }
    if (request_.format == Format::kIcs)
      PutEvents(record, uid);
    else
      PutContact(record, uid);
  }

  uint32_t impossible = 0;
  uint32_t commonLeapDays = 0;  // of the impossible: 29 February of a common year
  uint32_t longYears = 0;

 private:
  void PutEvents(const BirthdayRecord& record, const std::string& uid) {
    out_.Write(ics_->Event(BirthdayEvent{"Urodziny " + DisplayName(record), uid, record.day,
                                         record.month, record.year}));
    if (!request_.nameDays) return;
    auto text = [](const ShortText& t) {
      return std::string_view(reinterpret_cast<const char*>(t.chars), t.length);
    };
    for (const NameDay& day :
         NameDaysOf(text(record.firstName), text(record.nickname), &request_.own))
      if (day.main)  // its own UID, as stable as the birthday's
        out_.Write(ics_->Event(BirthdayEvent{"Imieniny " + DisplayName(record), uid + "-imieniny",
                                             day.day, day.month, 0}));
  }
  void PutContact(const BirthdayRecord& record, const std::string& uid) {
    ContactFields person = ContactFromRecord(record);
    // Mended: 29 February of a common year no longer goes out, for contact programs drop it unsaid.
    if (!DateExists(person.day, person.month, HasKnownYear(person) ? person.year : 0)) {
      ++impossible;
      ++commonLeapDays;
      return;
    }
    if (person.year != 0 && !HasKnownYear(person)) ++longYears;
    if (request_.format == Format::kVcf)
      out_.Write(WriteVCard(ListPersonFromRecord(record), uid, request_.version));
    else
      out_.Write(CsvRow(person));
  }

  const ExportRequest& request_;
  const IcsWriter* ics_;
  Output& out_;
  Identities& ids_;
};

// The warnings for what the export left out or shortened.
void WarnLeftOut(const std::string& list, const ListScan& scan, const PeopleWriter& writer) {
  WarnTrailingBytes(list, scan);
  if (writer.impossible > 0) {
    std::string why =
        writer.commonLeapDays == 0
            ? ""
            : Printf(_(" (%u on 29 February of a common year)"), writer.commonLeapDays);
    Warn(
        Printf(ngettext("%u of %u records have impossible dates and were left out%s",
                        "%u of %u records have impossible dates and were left out%s", scan.records),
               writer.impossible, scan.records, why.c_str()));
  }
  if (writer.longYears > 0)
    Warn(Printf(
        ngettext("%u records have a year past 9999 and were written without it",
                 "%u records have a year past 9999 and were written without it", writer.longYears),
        writer.longYears));
}

}  // namespace

Result<int> RunExport(CommandArgs args) {
  Result<ExportRequest> request = ReadRequest(args);
  if (!request) return request.error();
  Result<struct stat> listInfo = CheckPaths(*request);
  if (!listInfo) return listInfo.error();
  // The iCalendar module is loaded only for ics, and before any output file is made.
  std::optional<IcsWriter> ics;
  if (request->format == Format::kIcs) {
    Result<IcsWriter> loaded = IcsWriter::Load(SystemToday(), EventStamp(*listInfo));
    if (!loaded) return loaded.error();
    ics.emplace(*loaded);
  }
  // Mended: an export -o that was killed left its temporary file beside the output for good.
  if (!request->output.empty()) SweepDeadWriters(request->output);
  Result<std::unique_ptr<Output>> output = Output::Open(request->output);
  if (!output) return output.error();
  Identities ids;
  if (Status found = ids.Find(*request); !found) return found.error();
  PeopleWriter writer(*request, ics ? &*ics : nullptr, **output, ids);
  if (request->format == Format::kIcs) (*output)->Write(ics->Begin());
  if (request->format == Format::kCsv) (*output)->Write(CsvHeader());
  Result<ListScan> scan = ScanList(
      request->list, [&](uint32_t number, RecordBytes bytes) { writer.Put(number, bytes); });
  if (!scan) return scan.error();
  if (request->format == Format::kIcs) (*output)->Write(ics->End());
  if (Status finished = (*output)->Finish(); !finished) return finished.error();
  ids.Keep(scan->records);
  WarnLeftOut(request->list, *scan, writer);
  return exit_status::kOk;
}
