// export: small lists written byte by byte against the exact bytes each format must give,
// the identifiers, and how a file given with -o is made, kept or refused.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/support.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kStampEpoch = "1700000000";  // 2023-11-14 22:13:20 UTC
const std::string kFffd = "\xEF\xBF\xBD";

std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

struct Outcome {
  int status;
  std::string output;
  std::string errors;
};

// The built program on a list made of records, in a new folder; the list is DIR/l.dat.
Outcome Export(const Bytes& list, const std::vector<std::string>& options,
               std::string* dir = nullptr) {
  std::string folder = MakeTempDir();
  if (dir != nullptr) *dir = folder;
  WriteBytes(folder + "/l.dat", list);
  std::vector<std::string> argv = {SOL_CLI, "export", "--file", "l.dat"};
  argv.insert(argv.end(), options.begin(), options.end());
  Outcome run;
  run.status = RunCommand(argv, folder, &run.output, &run.errors);
  return run;
}

// A UUID of version 8 in its text form: 8-4-4-4-12 lower-case hex digits, the version
// digit 8 and the variant digit 8 to b.
bool IsUuid8(std::string_view text) {
  if (text.size() != 36) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    char c = text[i];
    if (dash != (c == '-') || (!dash && !std::isxdigit(static_cast<unsigned char>(c))))
      return false;
    if (!dash && std::isupper(static_cast<unsigned char>(c))) return false;
  }
  return text[14] == '8' && std::string_view("89ab").find(text[19]) != std::string_view::npos;
}

// Identifiers are checked on their own (below); in whole outputs they are masked.
std::string MaskUids(const std::string& text) {
  const std::string prefix = "urn:uuid:";
  std::string out;
  size_t at = 0;
  for (size_t found; (found = text.find(prefix, at)) != std::string::npos;) {
    std::string_view uuid = std::string_view(text).substr(found + prefix.size(), 36);
    out += text.substr(at, found - at);
    out += IsUuid8(uuid) ? "UID" : prefix + std::string(uuid);
    at = found + prefix.size() + uuid.size();
  }
  return out + text.substr(at);
}

std::vector<std::string> Uids(const std::string& text) {
  const std::string start = "\r\nUID:";
  std::vector<std::string> found;
  for (size_t at = text.find(start); at != std::string::npos; at = text.find(start, at + 1)) {
    size_t begin = at + start.size();
    found.push_back(text.substr(begin, text.find("\r\n", begin) - begin));
  }
  return found;
}

class ExportEnvironment : public testing::Environment {
 public:
  void SetUp() override { setenv("SOURCE_DATE_EPOCH", kStampEpoch, 1); }
};
const testing::Environment* const kEnvironment =
    testing::AddGlobalTestEnvironment(new ExportEnvironment);

// ---- iCalendar: one event a person

std::string Event(const std::string& start, const std::string& end, const std::string& rule,
                  const std::string& summary) {
  return "BEGIN:VEVENT\r\nUID:UID\r\nDTSTAMP:20231114T221320Z\r\n"
         "DTSTART;VALUE=DATE:" +
         start + "\r\nDTEND;VALUE=DATE:" + end +
         "\r\n"
         "RRULE:" +
         rule + "\r\nSUMMARY:" + summary + "\r\nTRANSP:TRANSPARENT\r\nEND:VEVENT\r\n";
}

std::string Calendar(const std::string& events) {
  return "BEGIN:VCALENDAR\r\nPRODID:-//solberiantus//NONSGML solberiantus-cli//PL\r\n"
         "VERSION:2.0\r\n" +
         events + "END:VCALENDAR\r\n";
}

const std::string kYearly = "FREQ=YEARLY";
const std::string kLastOfFebruary = "FREQ=YEARLY;BYMONTHDAY=-1;BYMONTH=2";

struct IcsCase {
  const char* name;
  std::vector<Bytes> records;
  std::string events;  // the expected VEVENTs, in order
};
void PrintTo(const IcsCase& c, std::ostream* out) { *out << c.name; }

const IcsCase kIcsCases[] = {
    {"KnownYearWithNickname",
     {RecordBytes("Jan", "Kowalski", "Janek", 15, 1, 1980)},
     Event("19800115", "19800116", kYearly, "Urodziny Jan \"Janek\" Kowalski")},
    {"YearEndRollsOver",
     {RecordBytes("Ewa", "Lis", "", 31, 12, 1975)},
     Event("19751231", "19760101", kYearly, "Urodziny Ewa Lis")},
    {"LeapDayInLeapYear",
     {RecordBytes("Ola", "Nowak", "", 29, 2, 1996)},
     Event("19960229", "19960301", kLastOfFebruary, "Urodziny Ola Nowak")},
    {"LeapDayInCommonYearStartsOn28th",
     {RecordBytes("Ola", "Nowak", "", 29, 2, 1999)},
     Event("19990228", "19990301", kLastOfFebruary, "Urodziny Ola Nowak")},
    {"UnknownYearStartsIn2000",
     {RecordBytes("Piotr", "", "", 3, 5, 0)},
     Event("20000503", "20000504", kYearly, "Urodziny Piotr")},
    {"UnknownLeapDay",
     {RecordBytes("", "Zych", "", 29, 2, 0)},
     Event("20000229", "20000301", kLastOfFebruary, "Urodziny Zych")},
    {"FutureYearIsUnknown",
     {RecordBytes("Ala", "Mak", "", 7, 7, 2999)},
     Event("20000707", "20000708", kYearly, "Urodziny Ala Mak")},
    {"PolishLetters",
     {RecordBytes("\xA3ucja", "Wi\xB6niewska-\xAF\xF3\xB3\xE6", "", 1, 6, 1990)},
     Event("19900601", "19900602", kYearly,
           "Urodziny \xC5\x81ucja Wi\xC5\x9Bniewska-\xC5\xBB\xC3\xB3\xC5\x82\xC4\x87")},
    {"TextEscapes",
     {RecordBytes("A,b;c\\d", "O'Neil", "", 2, 2, 1961)},
     Event("19610202", "19610203", kYearly, "Urodziny A\\,b\\;c\\\\d O'Neil")},
    {"ControlBytesReplaced",
     {RecordBytes("a\r\nb\x1B", "c\x7F\x85", "", 9, 9, 1999)},
     Event("19990909", "19990910", kYearly,
           "Urodziny a" + kFffd + kFffd + "b" + kFffd + " c" + kFffd + kFffd)},
    {"ImpossibleDatesLeftOut",
     {RecordBytes("Zero", "Day", "", 0, 3, 1990), RecordBytes("Jan", "A", "", 1, 1, 1990),
      RecordBytes("April", "Long", "", 31, 4, 1990), RecordBytes("Month", "13", "", 1, 13, 1990),
      RecordBytes("Leap", "30", "", 30, 2, 2000)},
     Event("19900101", "19900102", kYearly, "Urodziny Jan A")},
    {"EmptyList", {}, ""},
};

class IcsExport : public testing::TestWithParam<IcsCase> {};

TEST_P(IcsExport, GivesTheseEvents) {
  const IcsCase& c = GetParam();
  Outcome run = Export(Concat(c.records), {"--format", "ics"});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(MaskUids(run.output), Calendar(c.events));
}

INSTANTIATE_TEST_SUITE_P(Cases, IcsExport, testing::ValuesIn(kIcsCases),
                         [](const testing::TestParamInfo<IcsCase>& param) {
                           return param.param.name;
                         });

TEST(IcsExport, LongSummaryFoldedBetweenCharacters) {
  Outcome run = Export(RecordBytes("Ab", Repeat("\xBF", 60), "", 1, 1, 1990), {"--format", "ics"});
  ASSERT_EQ(run.status, 0);
  size_t at = run.output.find("SUMMARY:");
  ASSERT_NE(at, std::string::npos);
  std::string folded = run.output.substr(at, run.output.find("\r\nTRANSP", at) - at);
  std::string unfolded;
  for (size_t i = 0; i < folded.size(); ++i) {
    if (folded.compare(i, 3, "\r\n ") == 0) {
      i += 2;
      continue;
    }
    unfolded += folded[i];
  }
  EXPECT_EQ(unfolded, "SUMMARY:Urodziny Ab " + Repeat("\xC5\xBC", 60));
  size_t start = 0;
  for (size_t end; (end = folded.find("\r\n", start)) != std::string::npos; start = end + 2) {
    EXPECT_LE(end - start, 75u);
    EXPECT_NE(static_cast<unsigned char>(folded[end + 3]) & 0xC0, 0x80u) << "split character";
  }
}

// A birth later than today (tomorrow) is an unknown year; yesterday's starts in its year.
TEST(IcsExport, BirthLaterThanTodayStartsIn2000) {
  auto local = [](std::chrono::system_clock::time_point when) {
    time_t seconds = std::chrono::system_clock::to_time_t(when);
    struct tm fields;
    localtime_r(&seconds, &fields);
    return fields;
  };
  auto now = std::chrono::system_clock::now();
  struct tm tomorrow = local(now + std::chrono::hours(24));
  struct tm yesterday = local(now - std::chrono::hours(24));
  auto record = [](const struct tm& day) {
    return RecordBytes("A", "B", "", static_cast<uint16_t>(day.tm_mday),
                       static_cast<uint16_t>(day.tm_mon + 1),
                       static_cast<uint16_t>(day.tm_year + 1900));
  };
  auto start = [](const struct tm& day, int year) {
    char text[40];
    std::snprintf(text, sizeof text, "%04d%02d%02d", year, day.tm_mon + 1, day.tm_mday);
    return std::string("DTSTART;VALUE=DATE:") + text + "\r\n";
  };
  std::string output =
      Export(Concat({record(tomorrow), record(yesterday)}), {"--format", "ics"}).output;
  EXPECT_NE(output.find(start(tomorrow, 2000)), std::string::npos) << output;
  EXPECT_NE(output.find(start(yesterday, yesterday.tm_year + 1900)), std::string::npos) << output;
}

TEST(IcsExport, CountsTheLeftOutRecordsOnStandardError) {
  Outcome run =
      Export(Concat({RecordBytes("A", "B", "", 0, 0, 0), RecordBytes("C", "D", "", 1, 2, 3),
                     RecordBytes("E", "F", "", 31, 6, 1990)}),
             {"--format", "ics"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "solberiantus: 2 of 3 records have impossible dates and were left out\n");
}

// ---- vCard and CSV: one list, every format

const std::vector<Bytes> kPeople = {
    RecordBytes("Jan", "Kowalski", "Janek", 15, 1, 1980),
    RecordBytes("\xA3ucja", "\xAF\xF3\xB3\xE6", "", 29, 2, 0),
    RecordBytes("A,b;c\\d", "\"Q\"", "x,y", 3, 3, 5),
    RecordBytes("Ab", Repeat("\xBF", 40), "", 1, 12, 1999),
    RecordBytes("", "", "Kot", 2, 2, 12000),
    RecordBytes("Bad", "Date", "", 31, 11, 1990),
};

const std::string kUtf8Zolc = "\xC5\xBB\xC3\xB3\xC5\x82\xC4\x87";
const std::string kUtf8Lucja = "\xC5\x81ucja";
const std::string kZ = "\xC5\xBC";  // ż, two octets

std::string Card(const std::string& version, const std::string& lines) {
  return "BEGIN:VCARD\r\nVERSION:" + version +
         "\r\n"
         "PRODID:-//solberiantus//NONSGML solberiantus-cli//PL\r\nUID:UID\r\n" +
         lines + "END:VCARD\r\n";
}

// The cards that both versions share but for the birthday without a year.
std::string Cards(const std::string& version, const std::string& unknownLeapDay,
                  const std::string& yearPast9999) {
  return Card(version,
              "FN:Jan Kowalski\r\nN:Kowalski;Jan;;;\r\nNICKNAME:Janek\r\nBDAY:19800115\r\n") +
         Card(version, "FN:" + kUtf8Lucja + " " + kUtf8Zolc + "\r\nN:" + kUtf8Zolc + ";" +
                           kUtf8Lucja + ";;;\r\n" + unknownLeapDay + "\r\n") +
         Card(version,
              "FN:A\\,b\\;c\\\\d \"Q\"\r\nN:\"Q\";A\\,b\\;c\\\\d;;;\r\nNICKNAME:x\\,y\r\n"
              "BDAY:00050303\r\n") +
         // 75 octets would end inside a ż: the lines break one octet earlier.
         Card(version, "FN:Ab " + Repeat(kZ, 34) + "\r\n " + Repeat(kZ, 6) + "\r\n" +
                           "N:" + Repeat(kZ, 36) + "\r\n " + Repeat(kZ, 4) + ";Ab;;;\r\n" +
                           "BDAY:19991201\r\n") +
         Card(version, "FN:Kot\r\nN:;;;;\r\nNICKNAME:Kot\r\n" + yearPast9999 + "\r\n");
}

struct FormatCase {
  const char* name;
  const std::vector<Bytes>* list;
  std::vector<std::string> options;
  std::vector<std::string> prefixes;  // the lines compared; none: the whole output
  std::string expected;
  std::string errors;
};
void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.name; }

const std::string kPeopleErrors =
    "solberiantus: 1 of 6 records have impossible dates and were left out\n"
    "solberiantus: 1 records have a year past 9999 and were written without it\n";

// The lines of text that start with one of the prefixes, each with its CRLF, in order.
std::string LinesStarting(const std::string& text, const std::vector<std::string>& prefixes) {
  std::string kept;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find("\r\n", at);
    end = end == std::string::npos ? text.size() : end + 2;
    std::string line = text.substr(at, end - at);
    for (const std::string& prefix : prefixes)
      if (line.starts_with(prefix)) kept += line;
    at = end;
  }
  return kept;
}

// 29 February: a date in the list whatever the year, in contacts only where it exists.
const std::vector<Bytes> kLeapDays = {
    RecordBytes("A", "Leap", "", 29, 2, 1980),
    RecordBytes("B", "Common", "", 29, 2, 1981),
    RecordBytes("C", "Century", "", 29, 2, 1900),  // divisible by 100, not by 400
    RecordBytes("D", "Fourth", "", 29, 2, 2000),   // divisible by 400
    RecordBytes("E", "Unknown", "", 29, 2, 0),
    RecordBytes("F", "Far", "", 29, 2, 12001),  // common, but written without its year
    RecordBytes("G", "April", "", 31, 4, 1990),
    RecordBytes("H", "Before", "", 28, 2, 1981),
};

const std::string kLeftOut =
    "solberiantus: 3 of 8 records have impossible dates and were left out "
    "(2 on 29 February of a common year)\n"
    "solberiantus: 1 records have a year past 9999 and were written without it\n";

const FormatCase kFormatCases[] = {
    {"VCard40",
     &kPeople,
     {"--format", "vcf"},
     {},
     Cards("4.0", "BDAY:--0229", "BDAY:--0202"),
     kPeopleErrors},
    {"VCard40Named",
     &kPeople,
     {"--format=vcf", "--vcard-version", "4.0"},
     {},
     Cards("4.0", "BDAY:--0229", "BDAY:--0202"),
     kPeopleErrors},
    {"VCard30",
     &kPeople,
     {"--format", "vcf", "--vcard-version=3.0"},
     {},
     Cards("3.0", "BDAY;X-APPLE-OMIT-YEAR=1604:1604-02-29",
           "BDAY;X-APPLE-OMIT-YEAR=1604:1604-02-02"),
     kPeopleErrors},
    {"Csv",
     &kPeople,
     {"--format", "csv"},
     {},
     "First Name,Last Name,Nickname,Birthday\r\n"
     "Jan,Kowalski,Janek,1980-01-15\r\n" +
         kUtf8Lucja + "," + kUtf8Zolc +
         ",,--02-29\r\n"
         "\"A,b;c\\d\",\"\"\"Q\"\"\",\"x,y\",0005-03-03\r\n"
         "Ab," +
         Repeat(kZ, 40) +
         ",,1999-12-01\r\n"
         ",,Kot,--02-02\r\n",
     kPeopleErrors},
    {"LeapDayVCard40",
     &kLeapDays,
     {"--format", "vcf"},
     {"FN:", "BDAY"},
     "FN:A Leap\r\nBDAY:19800229\r\nFN:D Fourth\r\nBDAY:20000229\r\nFN:E Unknown\r\nBDAY:--0229\r\n"
     "FN:F Far\r\nBDAY:--0229\r\nFN:H Before\r\nBDAY:19810228\r\n",
     kLeftOut},
    {"LeapDayVCard30",
     &kLeapDays,
     {"--format", "vcf", "--vcard-version", "3.0"},
     {"FN:", "BDAY"},
     "FN:A Leap\r\nBDAY:19800229\r\nFN:D Fourth\r\nBDAY:20000229\r\n"
     "FN:E Unknown\r\nBDAY;X-APPLE-OMIT-YEAR=1604:1604-02-29\r\n"
     "FN:F Far\r\nBDAY;X-APPLE-OMIT-YEAR=1604:1604-02-29\r\nFN:H Before\r\nBDAY:19810228\r\n",
     kLeftOut},
    {"LeapDayCsv",
     &kLeapDays,
     {"--format", "csv"},
     {},
     "First Name,Last Name,Nickname,Birthday\r\nA,Leap,,1980-02-29\r\nD,Fourth,,2000-02-29\r\n"
     "E,Unknown,,--02-29\r\nF,Far,,--02-29\r\nH,Before,,1981-02-28\r\n",
     kLeftOut},
    // iCalendar keeps them all: a yearly rule on February's last day has no impossible date.
    {"LeapDayIcsKeepsTheLastOfFebruary",
     &kLeapDays,
     {"--format", "ics"},
     {"DTSTART", "SUMMARY"},
     "DTSTART;VALUE=DATE:19800229\r\nSUMMARY:Urodziny A Leap\r\n"
     "DTSTART;VALUE=DATE:19810228\r\nSUMMARY:Urodziny B Common\r\n"
     "DTSTART;VALUE=DATE:19000228\r\nSUMMARY:Urodziny C Century\r\n"
     "DTSTART;VALUE=DATE:20000229\r\nSUMMARY:Urodziny D Fourth\r\n"
     "DTSTART;VALUE=DATE:20000229\r\nSUMMARY:Urodziny E Unknown\r\n"
     "DTSTART;VALUE=DATE:20000229\r\nSUMMARY:Urodziny F Far\r\n"
     "DTSTART;VALUE=DATE:19810228\r\nSUMMARY:Urodziny H Before\r\n",
     "solberiantus: 1 of 8 records have impossible dates and were left out\n"},
};

class ContactExport : public testing::TestWithParam<FormatCase> {};

TEST_P(ContactExport, GivesTheseBytes) {
  const FormatCase& c = GetParam();
  Outcome run = Export(Concat(*c.list), c.options);
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(c.prefixes.empty() ? MaskUids(run.output) : LinesStarting(run.output, c.prefixes),
            c.expected);
  EXPECT_EQ(run.errors, c.errors);
}

INSTANTIATE_TEST_SUITE_P(Cases, ContactExport, testing::ValuesIn(kFormatCases),
                         [](const testing::TestParamInfo<FormatCase>& param) {
                           return param.param.name;
                         });

// ---- identifiers

TEST(ExportUids, StableAcrossRunsAndDistinctForIdenticalEntries) {
  Bytes list = Concat({RecordBytes("Jan", "Kowalski", "", 1, 1, 1980),
                       RecordBytes("Jan", "Kowalski", "", 1, 1, 1980),
                       RecordBytes("Jan", "Kowalski", "", 1, 1, 1981),
                       RecordBytes("Jan", "Kowalski", "", 1, 1, 1980)});
  for (const char* format : {"ics", "vcf"}) {
    std::vector<std::string> first = Uids(Export(list, {"--format", format}).output);
    std::vector<std::string> second = Uids(Export(list, {"--format", format}).output);
    ASSERT_EQ(first.size(), 4u) << format;
    EXPECT_EQ(first, second) << format;
    for (size_t i = 0; i < first.size(); ++i)
      for (size_t j = i + 1; j < first.size(); ++j) EXPECT_NE(first[i], first[j]) << format;
  }
}

// An entry keeps its identifier when others are added after it or its unused bytes change.
TEST(ExportUids, KeptWhenTheListGrowsOrSpareBytesChange) {
  Bytes one = RecordBytes("Ewa", "Lis", "", 5, 5, 1970);
  Bytes dirty = one;
  dirty[200] = 'x';  // past the first name's three characters
  std::string alone = Uids(Export(one, {"--format", "ics"}).output).at(0);
  EXPECT_EQ(Uids(Export(dirty, {"--format", "ics"}).output).at(0), alone);
  EXPECT_EQ(
      Uids(Export(Concat({one, RecordBytes("A", "B", "", 1, 1, 1)}), {"--format", "ics"}).output)
          .at(0),
      alone);
}

// Without SOURCE_DATE_EPOCH, DTSTAMP is the list's last change.
TEST(IcsExport, StampIsTheListsModificationTime) {
  std::string dir = MakeTempDir();
  WriteBytes(dir + "/l.dat", RecordBytes("Jan", "A", "", 1, 1, 1990));
  const struct timespec changed[2] = {{1234567890, 0}, {1234567890, 0}};  // 2009-02-13 23:31:30 UTC
  ASSERT_EQ(utimensat(AT_FDCWD, (dir + "/l.dat").c_str(), changed, 0), 0);
  std::string output;
  std::string command =
      "unset SOURCE_DATE_EPOCH; exec " + std::string(SOL_CLI) + " export --format ics --file l.dat";
  ASSERT_EQ(RunCommand({"/bin/sh", "-c", command}, dir, &output), 0);
  EXPECT_NE(output.find("\r\nDTSTAMP:20090213T233130Z\r\n"), std::string::npos) << output;
}

// ---- the output file

std::vector<std::string> FolderEntries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

const Bytes kOnePerson = RecordBytes("Jan", "Kowalski", "", 15, 1, 1980);
const std::string kOnePersonCsv =
    "First Name,Last Name,Nickname,Birthday\r\nJan,Kowalski,,1980-01-15\r\n";

TEST(ExportOutput, NewFileHasTheUmasksMode) {
  std::string dir;
  Outcome probe = Export(kOnePerson, {"--format", "csv"}, &dir);
  ASSERT_EQ(probe.status, 0);
  std::string command =
      "umask 027; exec " + std::string(SOL_CLI) + " export --format csv --file l.dat -o out.csv";
  ASSERT_EQ(RunCommand({"/bin/sh", "-c", command}, dir, nullptr), 0);
  Bytes written = ReadBytes(dir + "/out.csv");
  EXPECT_EQ(std::string(written.begin(), written.end()), kOnePersonCsv);
  EXPECT_EQ(fs::status(dir + "/out.csv").permissions(), fs::perms(0640));
  EXPECT_EQ(FolderEntries(dir),
            (std::vector<std::string>{".stderr", ".stdout", "l.dat", "out.csv"}));
}

TEST(ExportOutput, ReplacedFileKeepsItsModeAndLinkStays) {
  std::string dir = MakeTempDir();
  WriteBytes(dir + "/l.dat", kOnePerson);
  WriteBytes(dir + "/target.csv", Bytes{'o', 'l', 'd'});
  fs::permissions(dir + "/target.csv", fs::perms(0600));
  fs::create_symlink("target.csv", dir + "/link.csv");
  std::string errors;
  ASSERT_EQ(RunCommand({SOL_CLI, "export", "--format", "csv", "--file", "l.dat", "-o", "link.csv"},
                       dir, nullptr, &errors),
            0)
      << errors;
  EXPECT_TRUE(fs::is_symlink(dir + "/link.csv"));
  Bytes written = ReadBytes(dir + "/target.csv");
  EXPECT_EQ(std::string(written.begin(), written.end()), kOnePersonCsv);
  EXPECT_EQ(fs::status(dir + "/target.csv").permissions(), fs::perms(0600));
}

struct RefusalCase {
  const char* name;
  std::string shell;  // run in the folder with l.dat (one person) and old.csv ("old")
  int status;
  std::string message;  // a part of what standard error must say
};
void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

const std::string kCli = SOL_CLI;
const RefusalCase kRefusals[] = {
    {"MissingFolder", kCli + " export --format csv --file l.dat -o no/such/out.csv", 73,
     "no/such/out.csv: cannot create"},
    {"OutputIsAFolder", "mkdir d; " + kCli + " export --format csv --file l.dat -o d", 73,
     "d: cannot create"},
    {"OutputIsTheList", kCli + " export --format csv --file l.dat -o ./l.dat", 64,
     "is the list itself"},
    {"FileSizeLimit", "ulimit -f 1; " + kCli + " export --format ics --file big.dat -o old.csv", 74,
     "old.csv: cannot write"},
    {"FullStandardOutput", kCli + " export --format vcf --file l.dat > /dev/full", 74,
     "standard output: cannot write"},
    {"MissingList", kCli + " export --format vcf --file none.dat -o old.csv", 66,
     "none.dat: No such file"},
    {"NoFormat", kCli + " export --file l.dat -o old.csv", 64, "--format is needed"},
    {"UnknownFormat", kCli + " export --format xml --file l.dat -o old.csv", 64, "not 'xml'"},
    {"VersionWithoutVcf", kCli + " export --format csv --vcard-version 3.0 --file l.dat", 64,
     "goes with --format vcf"},
    {"VersionTwoOne", kCli + " export --format vcf --vcard-version 2.1 --file l.dat", 64,
     "not '2.1'"},
    {"StrayArgument", kCli + " export --format vcf --file l.dat extra", 64,
     "unexpected argument extra"},
};

class ExportRefusal : public testing::TestWithParam<RefusalCase> {};

// Whatever fails, the list and the old output stay byte for byte and no file is left over.
TEST_P(ExportRefusal, LeavesEverythingAsItWas) {
  const RefusalCase& c = GetParam();
  std::string dir = MakeTempDir();
  Bytes big;
  for (int i = 0; i < 20; ++i) big.insert(big.end(), kOnePerson.begin(), kOnePerson.end());
  WriteBytes(dir + "/l.dat", kOnePerson);
  WriteBytes(dir + "/big.dat", big);
  WriteBytes(dir + "/old.csv", Bytes{'o', 'l', 'd'});
  std::vector<std::string> before = FolderEntries(dir);
  std::string errors;
  EXPECT_EQ(RunCommand({"/bin/bash", "-c", c.shell}, dir, nullptr, &errors), c.status);
  EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
  EXPECT_EQ(ReadBytes(dir + "/l.dat"), kOnePerson);
  EXPECT_EQ(ReadBytes(dir + "/old.csv"), (Bytes{'o', 'l', 'd'}));
  std::vector<std::string> after = FolderEntries(dir);
  std::erase(after, ".stdout");
  std::erase(after, ".stderr");
  std::erase(after, "d");
  EXPECT_EQ(after, before);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExportRefusal, testing::ValuesIn(kRefusals),
                         [](const testing::TestParamInfo<RefusalCase>& param) {
                           return param.param.name;
                         });

}  // namespace
