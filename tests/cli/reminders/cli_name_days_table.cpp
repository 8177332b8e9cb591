// The name-day table as built: every name with real dates and one main date, each name
// once, the well-known names on the days Polish calendars print; and the generator, run on
// small calendars written here, failing the build on each kind of mistake.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/reminders/name_days.h"
#include "cli/text/latin2.h"
#include "tests/support/support.h"

namespace {

std::string Latin2(const std::string& utf8) { return Utf8ToLatin2(utf8).bytes; }

TEST(NameDayTable, EveryNameHasRealDatesAndOneMainDate) {
  std::vector<NameDayEntry> table = NameDayTable();
  ASSERT_GE(table.size(), 500u);
  for (const NameDayEntry& entry : table) {
    SCOPED_TRACE(std::string(entry.name));
    ASSERT_FALSE(entry.days.empty());
    EXPECT_TRUE(entry.sex == 'f' || entry.sex == 'm');
    int mains = 0;
    for (const NameDay& day : entry.days) {
      // A leap year has every date a calendar prints; the main date must be in every year.
      using namespace std::chrono;
      EXPECT_TRUE(year_month_day(year(2024), month(day.month), std::chrono::day(day.day)).ok())
          << int(day.day) << "." << int(day.month);
      if (day.main) {
        ++mains;
        EXPECT_TRUE(year_month_day(year(2023), month(day.month), std::chrono::day(day.day)).ok());
      }
    }
    EXPECT_EQ(mains, 1);
    for (size_t i = 1; i < entry.days.size(); ++i) {
      int before = entry.days[i - 1].month * 100 + entry.days[i - 1].day;
      EXPECT_LT(before, entry.days[i].month * 100 + entry.days[i].day)
          << "dates out of order or twice";
    }
  }
}

TEST(NameDayTable, NoNameTwiceAndEachFoundByItsOwnSpelling) {
  std::set<std::string> keys;
  size_t female = 0;
  for (const NameDayEntry& entry : NameDayTable()) {
    std::string latin2 = Latin2(std::string(entry.name));
    std::string key = NameDayKey(latin2);
    EXPECT_FALSE(key.empty()) << entry.name;
    EXPECT_TRUE(keys.insert(key).second) << entry.name << " twice";
    EXPECT_EQ(CanonicalName(latin2, ""), entry.name);
    EXPECT_EQ(NameDaysOf(latin2, "").data(), entry.days.data()) << entry.name;
    female += entry.sex == 'f' ? 1 : 0;
  }
  EXPECT_GE(female, 200u);
  EXPECT_GE(keys.size() - female, 200u);
}

// Well-known name days, as every Polish wall calendar prints them.
struct WellKnown {
  const char* name;  // UTF-8
  int day, month;
};
constexpr WellKnown kWellKnown[] = {
    {"Anna", 26, 7},       {"Jan", 24, 6},       {"Piotr", 29, 6},      {"Andrzej", 30, 11},
    {"Katarzyna", 25, 11}, {"Barbara", 4, 12},   {"Mikołaj", 6, 12},    {"Ewa", 24, 12},
    {"Adam", 24, 12},      {"Zofia", 15, 5},     {"Krzysztof", 25, 7},  {"Wojciech", 23, 4},
    {"Jerzy", 23, 4},      {"Marek", 25, 4},     {"Michał", 29, 9},     {"Agnieszka", 21, 1},
    {"Łukasz", 18, 10},    {"Szczepan", 26, 12}, {"Sylwester", 31, 12}, {"Florian", 4, 5},
    {"Halina", 1, 7},      {"Stanisław", 8, 5},  {"Józef", 19, 3},      {"Krystyna", 24, 7},
};

class WellKnownNameDay : public testing::TestWithParam<WellKnown> {};

TEST_P(WellKnownNameDay, MainDateIsTheCalendarsOne) {
  const WellKnown& known = GetParam();
  std::span<const NameDay> days = NameDaysOf(Latin2(known.name), "");
  ASSERT_FALSE(days.empty()) << known.name;
  int mainDay = 0, mainMonth = 0;
  for (const NameDay& day : days)
    if (day.main) mainDay = day.day, mainMonth = day.month;
  EXPECT_EQ(mainDay, known.day) << known.name;
  EXPECT_EQ(mainMonth, known.month) << known.name;
}

INSTANTIATE_TEST_SUITE_P(Names, WellKnownNameDay, testing::ValuesIn(kWellKnown),
                         [](const testing::TestParamInfo<WellKnown>& param) {
                           return std::to_string(param.index);
                         });

// Main dates that were doubted and checked again against published calendars, and dates
// those calendars print beside them; cli/reminders/name_days/SOURCES.md names the source of
// each ("Main dates reviewed against published pages").
struct Reviewed {
  const char* name;     // UTF-8
  const char* main;     // DD.MM
  const char* printed;  // DD.MM ...: dates the name must have, the main one among them
};
constexpr Reviewed kReviewed[] = {
    {"Jadwiga", "15.10", "14.04 17.07 15.10 16.10"},
    {"Dominik", "04.08", "04.08 08.08"},
    {"Stefan", "02.08", "02.08 16.08"},
    {"Marian", "01.07", "17.01 30.04 01.07"},
    {"Tymoteusz", "26.01", "24.01 26.01"},
    {"Urszula", "21.10", "21.10"},
    {"Hanna", "26.07", "26.07"},
    {"Roch", "16.08", "16.08"},
    {"Mieczysława", "01.01", "01.01"},
    {"Faustyna", "05.10", "15.02 05.10"},
    {"Ksenia", "24.01", "24.01 27.11"},
};

std::string DayText(const NameDay& day) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d.%02d", day.day, day.month);
  return text;
}

class ReviewedNameDay : public testing::TestWithParam<Reviewed> {};

TEST_P(ReviewedNameDay, HasTheMainDateAndTheDatesThePagesPrint) {
  const Reviewed& reviewed = GetParam();
  std::span<const NameDay> days = NameDaysOf(Latin2(reviewed.name), "");
  ASSERT_FALSE(days.empty()) << reviewed.name;
  std::set<std::string> dates;
  std::string main;
  for (const NameDay& day : days) {
    dates.insert(DayText(day));
    if (day.main) main = DayText(day);
  }
  EXPECT_EQ(main, reviewed.main) << reviewed.name;
  std::istringstream printed(reviewed.printed);
  for (std::string date; printed >> date;)
    EXPECT_TRUE(dates.contains(date)) << reviewed.name << " " << date;
}

INSTANTIATE_TEST_SUITE_P(Names, ReviewedNameDay, testing::ValuesIn(kReviewed),
                         [](const testing::TestParamInfo<Reviewed>& param) {
                           return std::to_string(param.index);
                         });

// The generator on a calendar of a few lines: each mistake fails with the line named.
struct GeneratorCase {
  const char* what;
  const char* calendar;
  const char* message;  // empty: the calendar is good
};
const GeneratorCase kGeneratorCases[] = {
    {"good", "# comment\nAnna  f  *26.07 07.08\nJan m *24.06\n\n[zdrobnienia]\nAnia Anna\n", ""},
    {"no date", "Anna f\n", ":1: Anna: a name line is the name, f or m, and at least one date"},
    {"a day the month lacks", "Anna f 26.07\nJan m *31.04\n",
     ":2: Jan: 31.04 is no day of the year"},
    {"month 13", "Jan m *01.13\n", ":1: Jan: 01.13 is no day of the year"},
    {"not a date", "Jan m *24-06\n", "is not a date written DD.MM"},
    {"29 February as main", "Lech m *29.02\n", ":1: Lech: 29.02 cannot be the main date"},
    {"two main dates", "Jan m *24.06 *27.12\n", ":1: Jan: 2 main dates"},
    {"no main date", "Jan m 24.06 27.12\n", ":1: Jan: 0 main dates"},
    {"a date twice", "Jan m *24.06 24.06\n", "24.06 is given twice"},
    {"a name twice, folded", "\xC5\x81ucja f *13.12\nLucja f *13.12\n", "is the same name as"},
    {"a diminutive of no name", "Jan m *24.06\n[zdrobnienia]\nKasia Katarzyna\n",
     ":3: Kasia: its name Katarzyna"},
    {"a diminutive that is a name", "Jan m *24.06\n[zdrobnienia]\nJan Jan\n",
     "is a name of the table"},
    {"a letter no name has", "J\xC3\xA4n m *24.06\n", "is not a name of Latin and Polish letters"},
    {"no sex", "Jan x *24.06\n", "a name line is the name, f or m"},
};

class Generator : public testing::TestWithParam<GeneratorCase> {};

TEST_P(Generator, ChecksTheCalendar) {
  const GeneratorCase& c = GetParam();
  std::string dir = MakeTempDir();
  std::string calendar = dir + "/imieniny.txt";
  std::string text = c.calendar;
  WriteBytes(calendar, Bytes(text.begin(), text.end()));
  std::string output, errors;
  int status =
      RunCommand({std::string(SOL_TOOLS_DIR) + "/mknamedays", calendar, dir + "/table.inc"}, dir,
                 &output, &errors);
  if (std::string(c.message).empty()) {
    EXPECT_EQ(status, 0) << errors;
    ASSERT_TRUE(FileExists(dir + "/table.inc"));
    Bytes table = ReadBytes(dir + "/table.inc");
    std::string made(table.begin(), table.end());
    // Sorted by key: "ania" leads to name 0, "anna"; "jan" is name 1.
    EXPECT_NE(made.find("{\"anna\", \"Anna\", 'f', 0, 2}"), std::string::npos) << made;
    EXPECT_NE(made.find("{\"jan\", \"Jan\", 'm', 2, 1}"), std::string::npos) << made;
    EXPECT_NE(made.find("{\"ania\", 0}"), std::string::npos) << made;
  } else {
    EXPECT_EQ(status, 65);
    EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
    EXPECT_FALSE(FileExists(dir + "/table.inc")) << "a wrong calendar must leave no table behind";
  }
}

INSTANTIATE_TEST_SUITE_P(Calendars, Generator, testing::ValuesIn(kGeneratorCases),
                         [](const testing::TestParamInfo<GeneratorCase>& param) {
                           std::string name;
                           for (char ch : std::string(param.param.what))
                             name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return name;
                         });

}  // namespace
