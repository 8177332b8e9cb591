// upcoming, run as the built companion over lists written byte by byte, against a model of
// the coming birthdays built on std::chrono; its JSON read back by Python's json module.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/cli_run.h"
#include "tests/support/support.h"

namespace {

using namespace std::chrono;

struct Person {
  std::string first, last, nick;  // the list's bytes
  uint16_t day, month, year;
};

enum class Leap { kDefault, kFeb28, kMar1 };

struct Case {
  const char* name;
  std::vector<Person> list;
  std::string today;  // --date
  int days;           // --days; -1: not given (14)
  Leap leap;
};

// ---- the model

year_month_day ParseIso(const std::string& text) {
  int y = 0;
  unsigned m = 0, d = 0;
  EXPECT_EQ(std::sscanf(text.c_str(), "%d-%u-%u", &y, &m, &d), 3) << text;
  return year{y} / month{m} / day{d};
}

struct Expected {
  year_month_day date;
  int days;
  int number;
  const Person* person;
  int age;  // -1: none
};

std::string Plural(int age) {
  if (age == 1) return "rok";
  int ones = age % 10, tens = age / 10 % 10;
  return (ones >= 2 && ones <= 4 && tens != 1) ? "lata" : "lat";
}

const char* const kWeekdayNames[7] = {"niedziela", "poniedziałek", "wtorek", "środa",
                                      "czwartek",  "piątek",       "sobota"};

struct Model {
  std::vector<Expected> listed;
  int leftOut = 0;
};

Model Coming(const Case& c) {
  Model model;
  year_month_day today = ParseIso(c.today);
  int window = c.days < 0 ? 14 : c.days;
  for (size_t i = 0; i < c.list.size(); ++i) {
    const Person& p = c.list[i];
    // any date some year has: 2000 is a leap year
    if (p.month < 1 || p.month > 12 || p.day < 1 || p.day > 31 ||
        !(year{2000} / month{p.month} / day{p.day}).ok()) {
      ++model.leftOut;
      continue;
    }
    year_month_day coming{};
    for (int y : {int(today.year()), int(today.year()) + 1}) {
      year_month_day candidate = year{y} / month{p.month} / day{p.day};
      if (!candidate.ok())
        candidate = c.leap == Leap::kMar1 ? year{y} / March / 1 : year{y} / February / 28;
      if (sys_days(candidate) >= sys_days(today)) {
        coming = candidate;
        break;
      }
    }
    int days = int((sys_days(coming) - sys_days(today)).count());
    if (days > window) continue;
    int age = p.year != 0 && p.year <= int(coming.year()) ? int(coming.year()) - p.year : -1;
    model.listed.push_back({coming, days, int(i + 1), &p, age});
  }
  std::stable_sort(model.listed.begin(), model.listed.end(),
                   [](const Expected& a, const Expected& b) { return a.days < b.days; });
  return model;
}

std::string When(const Expected& e) {
  if (e.days == 0) return "dziś";
  if (e.days == 1) return "jutro";
  char date[8];
  std::snprintf(date, sizeof date, "%02u.%02u", unsigned(e.date.day()), unsigned(e.date.month()));
  return std::string(kWeekdayNames[weekday(sys_days(e.date)).c_encoding()]) + " " + date;
}

size_t Columns(const std::string& text) {
  return size_t(std::count_if(text.begin(), text.end(), [](char ch) {
    return (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
  }));
}

// The fixtures' names are ASCII, so the list's bytes are their UTF-8.
std::string ExpectedText(const Model& model) {
  size_t width = 0;
  for (const Expected& e : model.listed) width = std::max(width, Columns(When(e)));
  std::string out;
  for (const Expected& e : model.listed) {
    const Person& p = *e.person;
    std::string name = p.first;
    if (!p.nick.empty()) name += " \"" + p.nick + "\"";
    name += " " + p.last;
    std::string when = When(e);
    out += when + std::string(width - Columns(when) + 2, ' ') + name;
    if (e.age >= 0) out += ", kończy " + std::to_string(e.age) + " " + Plural(e.age);
    out += "\n";
  }
  return out;
}

// What the JSON reader prints for each object: its fields joined by |.
std::string ExpectedJson(const Model& model) {
  std::string out;
  for (const Expected& e : model.listed) {
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02u-%02u", int(e.date.year()), unsigned(e.date.month()),
                  unsigned(e.date.day()));
    const Person& p = *e.person;
    out += std::string(date) + "|" + std::to_string(e.days) + "|" + std::to_string(e.number) + "|" +
           p.first + "|" + p.last + "|" + p.nick + "|" +
           (p.year == 0 ? "null" : std::to_string(p.year)) + "|" +
           (e.age < 0 ? "null" : std::to_string(e.age)) + "\n";
  }
  return out;
}

// ---- running the companion

// The JSON array parsed by Python: every object must have exactly the eight keys; each
// comes out as one line of its values.
const char kJsonReader[] = R"(
import json, sys
keys = ["date", "days", "number", "first_name", "last_name", "nickname", "born", "age"]
with open(sys.argv[1], encoding="utf-8") as f:
    items = json.load(f)
assert isinstance(items, list)
for item in items:
    assert sorted(item) == sorted(keys + ["kind"]), sorted(item)
    assert item["kind"] == "birthday", item["kind"]
    assert all(isinstance(item[k], str) for k in keys[3:6])
    assert all(isinstance(item[k], int) for k in ("days", "number"))
    sys.stdout.write("|".join("null" if item[k] is None else str(item[k]) for k in keys) + "\n")
)";

std::string ReadJson(const std::string& json, const std::string& dir) {
  std::string path = dir + "/out.json";
  WriteBytes(path, Bytes(json.begin(), json.end()));
  std::string parsed, errors;
  int status =
      RunCommand({"/usr/bin/env", "python3", "-c", kJsonReader, path}, dir, &parsed, &errors);
  EXPECT_EQ(status, 0) << "the JSON does not read back: " << errors << json;
  return parsed;
}

std::string WriteList(const std::vector<Person>& list, const std::string& dir) {
  std::vector<Bytes> records;
  for (const Person& p : list)
    records.push_back(RecordBytes(p.first, p.last, p.nick, p.day, p.month, p.year));
  std::string path = dir + "/urodziny.dat";
  WriteBytes(path, Concat(records));
  return path;
}

std::vector<std::string> Options(const Case& c, const std::string& path) {
  // The birthdays' rules alone: the name days beside them have tests of their own.
  std::vector<std::string> args = {"upcoming", "--file",      path, "--date",
                                   c.today,    "--name-days", "off"};
  if (c.days >= 0) args.insert(args.end(), {"--days", std::to_string(c.days)});
  if (c.leap == Leap::kFeb28) args.insert(args.end(), {"--leap-day", "feb28"});
  if (c.leap == Leap::kMar1) args.insert(args.end(), {"--leap-day", "mar1"});
  return args;
}

// ---- the table

Person P(const char* first, uint16_t day, uint16_t month, uint16_t year, const char* nick = "") {
  return Person{first, "Nowak", nick, day, month, year};
}

const Person kLeapling = P("Ola", 29, 2, 1996);

const Case kCases[] = {
    {"YearEnd",
     {P("Ewa", 30, 12, 1980), P("Jan", 31, 12, 1990, "Janek"), P("Adam", 1, 1, 2000),
      P("Iga", 4, 1, 2011), P("Olek", 5, 1, 2012)},
     "2024-12-30",
     5,
     Leap::kDefault},
    {"LeapYearHasItsDay", {kLeapling, P("Piotr", 1, 3, 1970)}, "2024-02-27", 3, Leap::kDefault},
    {"CommonYearFeb28",
     {P("Piotr", 1, 3, 1970), kLeapling, P("Kasia", 28, 2, 1999)},
     "2025-02-27",
     2,
     Leap::kDefault},
    {"CommonYearFeb28Named", {kLeapling}, "2025-02-28", 0, Leap::kFeb28},
    {"CommonYearMar1",
     {P("Piotr", 1, 3, 1970), kLeapling, P("Kasia", 28, 2, 1999)},
     "2025-02-27",
     2,
     Leap::kMar1},
    {"Year2100IsCommon", {kLeapling}, "2100-02-28", 0, Leap::kDefault},
    {"Year2100Mar1", {kLeapling}, "2100-02-28", 1, Leap::kMar1},
    {"Year2000IsLeap", {kLeapling, P("Kasia", 28, 2, 1999)}, "2000-02-28", 1, Leap::kMar1},
    {"PassedLeapDayNextYear", {kLeapling}, "2027-03-01", 366, Leap::kDefault},
    {"PassedLeapDayCommonNext", {kLeapling}, "2025-03-01", 366, Leap::kMar1},
    {"EveryPluralForm",
     {P("A", 1, 6, 2023), P("B", 1, 6, 2022), P("C", 1, 6, 2019), P("D", 1, 6, 2012),
      P("E", 1, 6, 2002), P("F", 1, 6, 1923), P("G", 1, 6, 1912), P("H", 1, 6, 1902),
      P("I", 1, 6, 2013), P("J", 1, 6, 2003), P("K", 1, 6, 1910), P("L", 1, 6, 2024)},
     "2024-06-01",
     0,
     Leap::kDefault},
    {"YearUnknownOrLater",
     {P("Zero", 2, 6, 0), P("Later", 2, 6, 2025), P("Far", 2, 6, 65535), P("Known", 2, 6, 2000)},
     "2024-06-01",
     1,
     Leap::kDefault},
    {"BirthdayNextYearAgeFromIt",
     {P("Adam", 1, 1, 2000), P("Born", 1, 1, 2025)},
     "2024-12-31",
     1,
     Leap::kDefault},
    {"InvalidDatesLeftOut",
     {P("Day0", 0, 6, 1990), P("Month0", 1, 0, 1990), P("Month13", 1, 13, 1990),
      P("April31", 31, 4, 1990), P("Feb30", 30, 2, 1990), P("Jan32", 32, 1, 1990),
      P("Huge", 65535, 65535, 65535), P("Good", 3, 6, 1990)},
     "2024-06-01",
     14,
     Leap::kDefault},
    {"SameDayInListOrder",
     {P("B1", 3, 6, 1990), P("A1", 2, 6, 1991), P("B2", 3, 6, 1992), P("A2", 2, 6, 1993),
      P("B3", 3, 6, 1994)},
     "2024-06-01",
     7,
     Leap::kDefault},
    {"DaysZero",
     {P("Today", 1, 6, 1990), P("Tomorrow", 2, 6, 1990)},
     "2024-06-01",
     0,
     Leap::kDefault},
    {"DaysOne",
     {P("Today", 1, 6, 1990), P("Tomorrow", 2, 6, 1990), P("After", 3, 6, 1990)},
     "2024-06-01",
     1,
     Leap::kDefault},
    {"Days366ListsEveryone",
     {P("Yesterday", 31, 5, 1990), P("Today", 1, 6, 1990), kLeapling, P("NewYear", 1, 1, 1990),
      P("Bad", 31, 6, 1990)},
     "2024-06-01",
     366,
     Leap::kDefault},
    {"DefaultFourteen",
     {P("In", 15, 6, 1990), P("Out", 16, 6, 1990)},
     "2024-06-01",
     -1,
     Leap::kDefault},
    {"NothingDue", {P("Far", 1, 9, 1990)}, "2024-06-01", 14, Leap::kDefault},
    {"LastDayOfYear9999",
     {P("Eve", 31, 12, 9990), P("NewYear", 1, 1, 9999)},
     "9999-12-31",
     1,
     Leap::kDefault},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class UpcomingTable : public testing::TestWithParam<Case> {};

TEST_P(UpcomingTable, TextLinesMatchTheModel) {
  const Case& c = GetParam();
  std::string dir = MakeTempDir();
  Model model = Coming(c);
  // The lines in Polish; the warning, in English, from a run in English.
  CliRun run = Cli(Options(c, WriteList(c.list, dir)), dir, kPolish);
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.output, ExpectedText(model));
  EXPECT_EQ(run.output.find('\x1B'), std::string::npos) << "escape sequences on a file";
  run = Cli(Options(c, WriteList(c.list, dir)), dir);
  std::string warning = model.leftOut == 0
                            ? ""
                            : "solberiantus: warning: " + dir +
                                  "/urodziny.dat: " + std::to_string(model.leftOut) +
                                  (model.leftOut == 1 ? " entry was" : " entries were") +
                                  " left out: no calendar has its date\n";
  EXPECT_EQ(run.errors, warning);
}

TEST_P(UpcomingTable, JsonMatchesTheModel) {
  const Case& c = GetParam();
  std::string dir = MakeTempDir();
  std::vector<std::string> args = Options(c, WriteList(c.list, dir));
  args.push_back("--json");
  CliRun run = Cli(args, dir);
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(ReadJson(run.output, dir), ExpectedJson(Coming(c)));
}

INSTANTIATE_TEST_SUITE_P(Cases, UpcomingTable, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& param) {
                           return param.param.name;
                         });

// Many people with names of 255 bytes, quotes and backslashes among them, over a few
// days: more than one 1 MiB piece of JSON, and many kept names a day.
TEST(UpcomingLongList, LongNamesComeOutWhole) {
  Case c{"Long", {}, "2024-06-01", 3, Leap::kDefault};
  for (int i = 0; i < 2000; ++i) {
    std::string tag = std::to_string(i);
    std::string first = tag + std::string(255 - tag.size(), 'a');
    std::string last = std::string(250, i % 2 ? '"' : '\\') + tag;
    last.resize(std::min<size_t>(last.size(), 255));
    c.list.push_back({first, last, i % 3 ? "" : std::string(255, 'n'), uint16_t(1 + i % 5), 6,
                      uint16_t(1900 + i % 150)});
  }
  std::string dir = MakeTempDir();
  std::string path = WriteList(c.list, dir);
  Model model = Coming(c);
  ASSERT_EQ(model.listed.size(), 1600u);
  CliRun text = Cli(Options(c, path), dir, kPolish);
  EXPECT_EQ(text.output, ExpectedText(model));
  std::vector<std::string> args = Options(c, path);
  args.push_back("--json");
  CliRun json = Cli(args, dir);
  EXPECT_GT(json.output.size(), size_t{1} << 20);
  EXPECT_EQ(ReadJson(json.output, dir), ExpectedJson(model));
}

// The plural, written out by hand for the ages the issue names and their neighbours.
TEST(UpcomingPlural, EveryFormByHand) {
  const std::pair<int, const char*> kAges[] = {
      {0, "lat"},   {1, "rok"},   {2, "lata"},   {4, "lata"},  {5, "lat"},
      {11, "lat"},  {12, "lat"},  {14, "lat"},   {21, "lat"},  {22, "lata"},
      {101, "lat"}, {112, "lat"}, {122, "lata"}, {124, "lata"}};
  for (const auto& [age, word] : kAges) EXPECT_EQ(Plural(age), word) << age;
  // and the program's own words for them, through the model's lines
  std::string dir = MakeTempDir();
  std::vector<Person> list;
  for (const auto& [age, word] : kAges) list.push_back(P("X", 1, 6, uint16_t(2024 - age)));
  CliRun run =
      Cli({"upcoming", "--file", WriteList(list, dir), "--date", "2024-06-01", "--days", "0"}, dir,
          kPolish);
  std::istringstream lines(run.output);
  std::string line;
  for (const auto& [age, word] : kAges) {
    ASSERT_TRUE(std::getline(lines, line)) << age;
    EXPECT_EQ(line, std::string("dziś  X Nowak, kończy ") + std::to_string(age) + " " + word);
  }
}

// ---- usage errors: status 64, the usage on standard error, nothing else

struct UsageCase {
  const char* name;
  std::vector<std::string> args;
};

const UsageCase kUsageCases[] = {
    {"Days367", {"--days", "367"}},
    {"DaysMinusOne", {"--days", "-1"}},
    {"DaysWord", {"--days", "many"}},
    {"DaysEmpty", {"--days="}},
    {"DateNotReal", {"--date", "2023-02-29"}},
    {"DateMonth13", {"--date", "2024-13-01"}},
    {"DateShortYear", {"--date", "24-01-01"}},
    {"DateYearZero", {"--date", "0000-01-01"}},
    {"LeapDayOther", {"--leap-day", "feb29"}},
    {"UnknownOption", {"--bogus"}},
    {"AWord", {"soon"}},
    {"DaysTwice", {"--days", "1", "--days", "2"}},
};

void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

class UpcomingUsage : public testing::TestWithParam<UsageCase> {};

TEST_P(UpcomingUsage, IsRefusedWith64) {
  std::string dir = MakeTempDir();
  std::vector<std::string> args = {"upcoming", "--file", WriteList({P("Today", 1, 6, 1990)}, dir)};
  args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
  CliRun run = Cli(args, dir);
  EXPECT_EQ(run.status, 64);
  EXPECT_EQ(run.output, "");
  EXPECT_NE(run.errors.find("usage: solberiantus upcoming"), std::string::npos) << run.errors;
}

INSTANTIATE_TEST_SUITE_P(Cases, UpcomingUsage, testing::ValuesIn(kUsageCases),
                         [](const testing::TestParamInfo<UsageCase>& param) {
                           return param.param.name;
                         });

TEST(UpcomingUsage, UnknownCommandIs64) {
  CliRun run = Cli({"soon"}, MakeTempDir());
  EXPECT_EQ(run.status, 64);
  EXPECT_EQ(run.output, "");
  EXPECT_NE(run.errors.find("usage:"), std::string::npos);
}

// ---- text: ISO-8859-2 in, UTF-8 out, no control character ever

// Valid UTF-8 whose only control character is the line break: no C0 (ESC, BEL), no DEL,
// no C1 (U+009B), and no byte that is not part of a sequence (a raw 0x9B).
bool CleanUtf8(const std::string& text) {
  for (size_t at = 0; at < text.size();) {
    auto lead = static_cast<unsigned char>(text[at]);
    size_t length = lead < 0x80         ? 1
                    : (lead >> 5) == 6  ? 2
                    : (lead >> 4) == 14 ? 3
                    : (lead >> 3) == 30 ? 4
                                        : 0;
    if (length == 0 || at + length > text.size()) return false;
    uint32_t code = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (size_t i = 1; i < length; ++i) {
      auto next = static_cast<unsigned char>(text[at + i]);
      if ((next & 0xC0) != 0x80) return false;
      code = code << 6 | (next & 0x3F);
    }
    if ((code < 0x20 && code != '\n') || (code >= 0x7F && code < 0xA0)) return false;
    at += length;
  }
  return true;
}

TEST(UpcomingText, Latin2NamesComeOutAsUtf8) {
  std::string dir = MakeTempDir();
  std::vector<Person> list = {
      {"\xA3\xF3\x64\xBC", "\xAF\xF3\xB3\xE6", "Ba\xF1ka", 1, 6, 1990}};  // Łódź Żółć Bańka
  std::string path = WriteList(list, dir);
  CliRun text = Cli({"upcoming", "--file", path, "--date", "2024-06-01"}, dir, kPolish);
  EXPECT_EQ(text.output, "dziś  Łódź \"Bańka\" Żółć, kończy 34 lata\n");
  CliRun json = Cli({"upcoming", "--file", path, "--date", "2024-06-01", "--json"}, dir);
  EXPECT_EQ(ReadJson(json.output, dir), "2024-06-01|0|1|Łódź|Żółć|Bańka|1990|34\n");
}

TEST(UpcomingText, ControlBytesNeverComeOut) {
  const std::string fffd = "\xEF\xBF\xBD";
  std::string dir = MakeTempDir();
  std::vector<Person> list = {{"Jan\x1B]0;owned\x07",
                               "\x9B"
                               "2JX\x7F",
                               "\x1B[31m", 1, 6, 0},
                              {"Ala\"\\", "<b>&amp;</b>", "", 1, 6, 0}};
  std::string path = WriteList(list, dir);
  CliRun text = Cli({"upcoming", "--file", path, "--date", "2024-06-01"}, dir, kPolish);
  EXPECT_EQ(text.output, "dziś  Jan" + fffd + "]0;owned" + fffd + " \"" + fffd + "[31m\" " + fffd +
                             "2JX" + fffd + "\ndziś  Ala\"\\ <b>&amp;</b>\n");
  CliRun json = Cli({"upcoming", "--file", path, "--date", "2024-06-01", "--json"}, dir);
  for (const std::string& out : {text.output, json.output}) EXPECT_TRUE(CleanUtf8(out)) << out;
  EXPECT_EQ(ReadJson(json.output, dir), "2024-06-01|0|1|Jan" + fffd + "]0;owned" + fffd + "|" +
                                            fffd + "2JX" + fffd + "|" + fffd +
                                            "[31m|null|null\n"
                                            "2024-06-01|0|2|Ala\"\\|<b>&amp;</b>||null|null\n");
}

// ---- the list: missing, unreadable, a folder, cut short

struct MissingCase {
  const char* name;
  std::string (*make)(const std::string& dir);  // the path to give, made in dir
  const char* reason;
};

const MissingCase kMissingCases[] = {
    {"Missing", [](const std::string& dir) { return dir + "/none.dat"; },
     "No such file or directory"},
    {"Folder", [](const std::string& dir) { return dir; }, "is a folder, not a birthday list"},
    {"DanglingLink",
     [](const std::string& dir) {
       std::string link = dir + "/link.dat";
       EXPECT_EQ(symlink("gone.dat", link.c_str()), 0);
       return link;
     },
     "No such file or directory"},
    {"UnderAFile",
     [](const std::string& dir) {
       WriteBytes(dir + "/plain", Bytes{});
       return dir + "/plain/urodziny.dat";
     },
     "Not a directory"},
};

void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.name; }

class UpcomingNoList : public testing::TestWithParam<MissingCase> {};

TEST_P(UpcomingNoList, OneLineAnd66) {
  std::string dir = MakeTempDir();
  std::string path = GetParam().make(dir);
  for (const char* command : {"upcoming", "remind"}) {
    CliRun run = Cli({command, "--file", path}, dir);
    EXPECT_EQ(run.status, 66) << command;
    EXPECT_EQ(run.output, "") << command;
    EXPECT_EQ(run.errors, "solberiantus: " + path + ": " + GetParam().reason + "\n") << command;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, UpcomingNoList, testing::ValuesIn(kMissingCases),
                         [](const testing::TestParamInfo<MissingCase>& param) {
                           return param.param.name;
                         });

// A list without read permission. Root reads it anyway, so as root the companion (a copy
// the user can reach) runs as user 65534.
TEST(UpcomingNoList, UnreadableIs66) {
  std::string dir = MakeTempDir();
  ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
  std::string path = WriteList({P("Today", 1, 6, 1990)}, dir);
  ASSERT_EQ(chmod(path.c_str(), 0), 0);
  // Without name days: run as another user, HOME's configuration may be out of its reach.
  std::vector<std::string> argv = {SOL_CLI,  "upcoming",   "--file",      path,
                                   "--date", "2024-06-01", "--name-days", "off"};
  if (geteuid() == 0) {
    if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "as root without setpriv";
    std::string copy = dir + "/solberiantus-cli";
    std::filesystem::copy_file(SOL_CLI, copy);
    argv = {"/usr/bin/setpriv",
            "--reuid=65534",
            "--regid=65534",
            "--clear-groups",
            copy,
            "upcoming",
            "--file",
            path,
            "--date",
            "2024-06-01",
            "--name-days",
            "off"};
  }
  CliRun run{};
  run.status = RunCommand(argv, dir, &run.output, &run.errors);
  EXPECT_EQ(run.status, 66);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.errors, "solberiantus: " + path + ": Permission denied\n");
}

// 1000 bytes: one whole record, used, and 226 bytes left out with one warning.
TEST(UpcomingNoList, PartRecordLeftOutWithAWarning) {
  std::string dir = MakeTempDir();
  Bytes bytes = RecordBytes("Jan", "Nowak", "", 1, 6, 1990);
  Bytes tail = RecordBytes("Ewa", "Nowak", "", 1, 6, 1990);
  bytes.insert(bytes.end(), tail.begin(), tail.begin() + 226);
  ASSERT_EQ(bytes.size(), 1000u);
  std::string path = dir + "/urodziny.dat";
  WriteBytes(path, bytes);
  CliRun run = Cli({"upcoming", "--file", path, "--date", "2024-06-01"}, dir, kPolish);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "dziś  Jan Nowak, kończy 34 lata\n");
  run = Cli({"upcoming", "--file", path, "--date", "2024-06-01"}, dir);  // the warning in English
  EXPECT_EQ(run.errors, "solberiantus: warning: " + path +
                            ": the last 226 bytes are not a whole record and were left out\n");
  EXPECT_EQ(ReadBytes(path), bytes) << "the list was changed";
}

TEST(UpcomingNoList, EmptyListIsNothingDue) {
  std::string dir = MakeTempDir();
  std::string path = WriteList({}, dir);
  CliRun run = Cli({"upcoming", "--file", path}, dir);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.errors, "");
  CliRun json = Cli({"upcoming", "--file", path, "--json"}, dir);
  EXPECT_EQ(json.output, "[]\n");
}

// Without --file: the launcher's list under XDG_DATA_HOME, and a relative value ignored.
TEST(UpcomingDefaultList, FollowsTheXdgRules) {
  std::string dir = MakeTempDir();
  std::filesystem::create_directories(dir + "/data/solberiantus");
  std::filesystem::create_directories(dir + "/home/.local/share/solberiantus");
  WriteBytes(dir + "/data/solberiantus/urodziny.dat", RecordBytes("Data", "Home", "", 1, 6, 1990));
  WriteBytes(dir + "/home/.local/share/solberiantus/urodziny.dat",
             RecordBytes("Dot", "Local", "", 1, 6, 1990));
  setenv("HOME", (dir + "/home").c_str(), 1);
  setenv("XDG_DATA_HOME", (dir + "/data").c_str(), 1);
  EXPECT_EQ(Cli({"upcoming", "--date", "2024-06-01"}, dir, kPolish).output,
            "dziś  Data Home, kończy 34 lata\n");
  setenv("XDG_DATA_HOME", "data", 1);
  EXPECT_EQ(Cli({"upcoming", "--date", "2024-06-01"}, dir, kPolish).output,
            "dziś  Dot Local, kończy 34 lata\n");
}

}  // namespace
