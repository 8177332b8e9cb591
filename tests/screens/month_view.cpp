// The month view through the runner: the grid and its day numbers, the birthday lines and
// marks, stepping between months and years, the keys it ignores, the file's failures, many
// birthdays in one month.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/screens/month_model.h"
#include "tests/support/support.h"

namespace {

const std::vector<Someone> kNone;

// The lines that draw day numbers or margin lines, in order.
std::vector<std::string> TextLines(const std::vector<std::string>& drawing) {
  std::vector<std::string> out;
  for (const std::string& line : drawing)
    if (line.rfind("OutTextXY ", 0) == 0 && line.rfind("OutTextXY 359 25 ", 0) != 0)
      out.push_back(line);
  return out;
}

// --- the grid

TEST(MonthGrid, SeptemberTwentyTwentyFourAsDrawn) {
  RunResult run = RunMonth(kNone, "2024-09-15");
  ASSERT_EQ(run.status, 250) << run.output;
  auto drawings = DrawingsIn(run.trace);
  ASSERT_EQ(drawings.size(), 1u);
  const std::vector<std::string>& d = drawings[0];
  // clear, blue, size 5, banner (419, 40, 20, 160), title, 7 + 8 grid lines, then the file
  const std::vector<std::string> head = {"ClearDevice",
                                         "SetColor 1",
                                         "SetTextStyle 2 0 5",
                                         "Line 489 50 509 30",
                                         "MoveTo 489 50",
                                         "LineTo 329 50",
                                         "LineTo 309 30",
                                         "LineTo 329 10",
                                         "LineTo 489 10",
                                         "LineTo 509 30",
                                         "OutTextXY 359 25 \"Wrzesien 2024\"",
                                         "Line 200 100 639 100",
                                         "Line 200 146 639 146",
                                         "Line 200 192 639 192",
                                         "Line 200 238 639 238",
                                         "Line 200 284 639 284",
                                         "Line 200 330 639 330",
                                         "Line 200 376 639 376",
                                         "Line 200 100 200 379",
                                         "Line 262 100 262 379",
                                         "Line 324 100 324 379",
                                         "Line 386 100 386 379",
                                         "Line 448 100 448 379",
                                         "Line 510 100 510 379",
                                         "Line 572 100 572 379",
                                         "Line 634 100 634 379",
                                         "FileOpen"};
  ASSERT_GT(d.size(), head.size());
  EXPECT_EQ(std::vector<std::string>(d.begin(), d.begin() + static_cast<long>(head.size())), head);
  std::vector<std::string> numbers = TextLines(d);
  ASSERT_EQ(numbers.size(), 30u);
  EXPECT_EQ(numbers[0], "OutTextXY 609 125 \"1\"");    // a Sunday: column 7 of row 0
  EXPECT_EQ(numbers[1], "OutTextXY 237 171 \"2\"");    // Monday, row 1
  EXPECT_EQ(numbers[29], "OutTextXY 237 357 \"30\"");  // row 5
  EXPECT_EQ(d.back(), "FileClose");
  EXPECT_EQ(d, Drawing(kNone, 9, 2024));
}

struct MonthCase {
  const char* today;
  int month, year;
};

class MonthGridOf : public ::testing::TestWithParam<MonthCase> {};

// Every day number in its cell, for months that start on each weekday, the shortest and the
// longest, and one that needs all six rows.
TEST_P(MonthGridOf, PutsEveryDayInItsCell) {
  const MonthCase& c = GetParam();
  RunResult run = RunMonth(kNone, c.today);
  ASSERT_EQ(run.status, 250) << run.output;
  auto drawings = DrawingsIn(run.trace);
  ASSERT_EQ(drawings.size(), 1u);
  EXPECT_EQ(drawings[0], Drawing(kNone, c.month, c.year));
}

INSTANTIATE_TEST_SUITE_P(
    Months, MonthGridOf,
    ::testing::Values(MonthCase{"2021-02-01", 2, 2021},    // Monday, 28 days: rows 0 to 3
                      MonthCase{"2024-02-29", 2, 2024},    // Thursday, 29 days
                      MonthCase{"2025-03-31", 3, 2025},    // Saturday, 31: six rows
                      MonthCase{"2026-08-01", 8, 2026},    // Saturday, 31
                      MonthCase{"2024-10-10", 10, 2024},   // Tuesday
                      MonthCase{"2025-01-01", 1, 2025},    // Wednesday
                      MonthCase{"2024-08-08", 8, 2024},    // Thursday
                      MonthCase{"2024-11-30", 11, 2024},   // Friday
                      MonthCase{"1980-01-01", 1, 1980},    // Tuesday, the clock's first year
                      MonthCase{"2099-12-31", 12, 2099}),  // Tuesday, its last
    [](const ::testing::TestParamInfo<MonthCase>& param) {
      return std::string(kMonthTitles[param.param.month]) + std::to_string(param.param.year);
    });

struct CanvasCase {
  const char* name;
  const char* canvas;
  Frame frame;
};

class MonthOnCanvas : public ::testing::TestWithParam<CanvasCase> {};

// The grid, the banner, the title, the day numbers and the birthday lines follow the
// canvas's size, on larger, smaller and odd canvases alike, months back and forth.
TEST_P(MonthOnCanvas, FollowsTheCanvasSize) {
  const CanvasCase& c = GetParam();
  const std::vector<Someone> people = {{"Anna", "Kowalska", "Ania", 1, 9, 1984},
                                       {"Jan", "Nowak", "", 30, 9, 1960},
                                       {"Ewa", "Lis", "", 15, 10, 1990},
                                       {"Olek", "Mazur", "O", 15, 9, 2001}};
  RunOptions options;
  options.keys = "enter right left";
  options.today = "2024-09-15";
  options.canvas = c.canvas;
  options.dataFile = FileOf(people);
  RunResult run = RunProgram(options);
  ASSERT_EQ(run.status, 250) << run.output;
  auto drawings = DrawingsIn(run.trace);
  ASSERT_EQ(drawings.size(), 3u);
  EXPECT_EQ(drawings[0], Drawing(people, 9, 2024, c.frame));
  EXPECT_EQ(drawings[1], Drawing(people, 10, 2024, c.frame));
  EXPECT_EQ(drawings[2], drawings[0]);
}

INSTANTIATE_TEST_SUITE_P(Canvases, MonthOnCanvas,
                         ::testing::Values(CanvasCase{"Svga800x600", "800x600", {799, 599}},
                                           CanvasCase{"Ega640x350", "640x350", {639, 349}},
                                           CanvasCase{"Cga320x200", "320x200", {319, 199}},
                                           CanvasCase{"Odd203x117", "203x117", {202, 116}},
                                           CanvasCase{"Tall600x1000", "600x1000", {599, 999}}),
                         [](const ::testing::TestParamInfo<CanvasCase>& param) {
                           return std::string(param.param.name);
                         });

TEST(MonthGrid, FebruaryTwentyTwentyOneFillsRowsZeroToThree) {
  RunResult run = RunMonth(kNone, "2021-02-14");
  auto drawings = DrawingsIn(run.trace);
  ASSERT_EQ(drawings.size(), 1u);
  std::vector<std::string> numbers = TextLines(drawings[0]);
  ASSERT_EQ(numbers.size(), 28u);
  const int rowY[] = {125, 171, 218, 264};
  const int columnX[] = {237, 299, 361, 423, 485, 547, 609};
  for (int day = 1; day <= 28; ++day)
    EXPECT_EQ(numbers[static_cast<size_t>(day - 1)],
              TextAt(columnX[(day - 1) % 7], rowY[(day - 1) / 7], std::to_string(day)));
}

// --- birthdays in the margin

TEST(MonthBirthdays, ShowsTheMonthsRecordsByDayThenFileOrder) {
  const std::vector<Someone> people = {
      {"Jan", "Kowalski", "Janek", 15, 9, 1980}, {"Ola", "Lis", "", 3, 10, 1990},  // another month
      {"Anna", "Nowak", "", 15, 9, 1999},       // the same day: after Jan, in file order
      {"Ewa", "Zielinska", "Ewcia", 2, 9, 0},   // year 0
      {"Max", "Wilk", "", 1, 9, 65535},         // year 65535
      {"Zero", "Dzien", "", 0, 9, 2000},        // day 0
      {"Trzy", "Jeden", "", 31, 9, 2000},       // 31 September
      {"Mies", "Trzynasty", "", 15, 13, 2000},  // month 13
      {"Mies", "Zerowy", "", 15, 0, 2000},      // month 0
      {"Duzy", "Dzien", "", 65535, 9, 2000},    // day 65535
      {"Wrze", "Sien", "", 9, 9 + 256, 2000},   // month 265: its low byte is 9
  };
  RunResult run = RunMonth(people, "2024-09-20");
  ASSERT_EQ(run.status, 250) << run.output;
  auto drawings = DrawingsIn(run.trace);
  ASSERT_EQ(drawings.size(), 1u);
  std::vector<std::string> margin;
  for (const std::string& line : TextLines(drawings[0]))
    if (line.rfind("OutTextXY 10 ", 0) == 0) margin.push_back(line);
  const std::vector<std::string> expected = {
      "OutTextXY 10 10 \"1 - Urodziny Max Wilk\"",
      "OutTextXY 10 20 \"2 - Urodziny Ewa \\x22Ewcia\\x22 Zielinska\"",
      "OutTextXY 10 30 \"15 - Urodziny Jan \\x22Janek\\x22 Kowalski\"",
      "OutTextXY 10 40 \"15 - Urodziny Anna Nowak\""};
  EXPECT_EQ(margin, expected);
  // Day 15 is marked once: its number comes once, light red at size 7, after both lines.
  const std::vector<std::string>& d = drawings[0];
  int at = FindLine(d, "OutTextXY 609 218 \"15\"");
  ASSERT_GE(at, 2);
  EXPECT_EQ(d[static_cast<size_t>(at - 2)], "SetTextStyle 2 0 7");
  EXPECT_EQ(d[static_cast<size_t>(at - 1)], "SetColor 12");
  EXPECT_EQ(FindLine(d, "OutTextXY 609 218 \"15\"", at + 1), -1);
  EXPECT_GT(at, FindLine(d, expected[3]));
  // A day without birthdays keeps blue at size 5.
  int day16 = FindLine(d, "OutTextXY 237 264 \"16\"");
  ASSERT_GE(day16, 2);
  EXPECT_EQ(d[static_cast<size_t>(day16 - 2)], "SetColor 1");
  EXPECT_EQ(d[static_cast<size_t>(day16 - 1)], "SetTextStyle 2 0 5");
  EXPECT_EQ(d, Drawing(people, 9, 2024));
}

struct LeapCase {
  const char* today;
  int month, year;
  bool shown;
};

class TwentyNinthOfFebruary : public ::testing::TestWithParam<LeapCase> {};

TEST_P(TwentyNinthOfFebruary, ShowsInLeapYearsOnly) {
  const LeapCase& c = GetParam();
  const std::vector<Someone> people = {{"Leon", "Przestepny", "", 29, 2, 1980},
                                       {"Lew", "Zwykly", "", 28, 2, 1981}};
  RunResult run = RunMonth(people, c.today);
  ASSERT_EQ(run.status, 250) << run.output;
  auto drawings = DrawingsIn(run.trace);
  ASSERT_EQ(drawings.size(), 1u);
  EXPECT_EQ(FindLine(drawings[0], "OutTextXY 10 20 \"29 - Urodziny Leon Przestepny\"") >= 0,
            c.shown);
  EXPECT_EQ(drawings[0], Drawing(people, c.month, c.year));
}

INSTANTIATE_TEST_SUITE_P(Years, TwentyNinthOfFebruary,
                         ::testing::Values(LeapCase{"2024-02-01", 2, 2024, true},
                                           LeapCase{"2000-02-01", 2, 2000, true},
                                           LeapCase{"2021-02-01", 2, 2021, false},
                                           LeapCase{"2100-02-01", 2, 2100, false}),
                         [](const ::testing::TestParamInfo<LeapCase>& param) {
                           return "February" + std::to_string(param.param.year);
                         });

// A line longer than the margin is neither wrapped nor shortened below the 255 cut: it runs
// on over the grid.
TEST(MonthBirthdays, LongLineRunsOnAcrossTheGrid) {
  std::vector<Someone> people;
  for (int i = 1; i <= 10; ++i) people.push_back({"A" + std::to_string(i), "B", "", 1, 9, 2000});
  Someone longOne{std::string(120, 'W'), std::string(150, 'M'), "", 2, 9, 2000};
  people.push_back(longOne);
  RunResult run = RunMonth(people, "2024-09-01", "", true);
  ASSERT_EQ(run.status, 250) << run.output;
  std::string line = MarginLine(longOne, 2);
  ASSERT_EQ(line.size(), 255u);  // cut inside the surname
  EXPECT_EQ(line.substr(0, 16), "2 - Urodziny WWW");
  auto drawings = DrawingsIn(run.trace);
  ASSERT_EQ(drawings.size(), 1u);
  EXPECT_GE(FindLine(drawings[0], TextAt(10, 110, line)), 0);  // the eleventh line
  EXPECT_EQ(drawings[0], Drawing(people, 9, 2024));

  // On the canvas, the strokes of line 11 lie across the grid's first row, far to the right.
  Image image;
  ASSERT_TRUE(ReadPng(run.ShotPath(2), &image));
  EXPECT_GT(CountColour(image, 1, 201, 111, 261, 118), 10);  // the first column's cell
  EXPECT_GT(CountColour(image, 1, 511, 111, 571, 118), 10);  // the sixth column's cell
}

// --- stepping

TEST(MonthSteps, LastDayMarkedThenNextMonthIsBlueAtSizeFive) {
  const std::vector<Someone> people = {{"Ostatni", "Dzien", "", 30, 9, 1990}};
  RunResult run = RunMonth(people, "2024-09-10", "right esc", true);
  ASSERT_EQ(run.status, 250) << run.output;
  auto drawings = DrawingsIn(run.trace);
  ASSERT_EQ(drawings.size(), 2u);
  const std::vector<std::string>& september = drawings[0];
  ASSERT_GE(september.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(september.end() - 4, september.end()),
            (std::vector<std::string>{"SetTextStyle 2 0 7", "SetColor 12",
                                      "OutTextXY 237 357 \"30\"", "FileClose"}));
  EXPECT_EQ(drawings[1], Drawing(people, 10, 2024));

  // October on the canvas: banner, title, grid and numbers in blue, nothing red.
  Image october;
  ASSERT_TRUE(ReadPng(run.ShotPath(3), &october));
  EXPECT_EQ(CountColour(october, 12, 0, 0, 639, 479), 0);
  EXPECT_GT(CountColour(october, 1, 309, 10, 509, 50), 300);  // banner and title

  // Escape: size 5 again before the menu is drawn, and the menu looks as it did at first.
  int escape = FindLine(run.trace, "WaitKey 27");
  ASSERT_GE(escape, 0);
  EXPECT_EQ(run.trace[static_cast<size_t>(escape) + 1], "SetTextStyle 2 0 5");
  EXPECT_EQ(run.trace[static_cast<size_t>(escape) + 2], "ClearDevice");
  Image menuBefore, menuAfter;
  ASSERT_TRUE(ReadPng(run.ShotPath(1), &menuBefore));
  ASSERT_TRUE(ReadPng(run.ShotPath(4), &menuAfter));
  EXPECT_TRUE(SameImage(menuBefore, menuAfter));
}

struct StepCase {
  const char* name;
  const char* today;
  const char* keys;
  std::vector<std::pair<int, int>> months;  // month and year of each drawing, in order
};

class MonthStepping : public ::testing::TestWithParam<StepCase> {};

TEST_P(MonthStepping, DrawsTheMonthsInTurn) {
  const StepCase& c = GetParam();
  // Birthdays in December, January and the months around today, so that what one drawing
  // found cannot pass for another's.
  const std::vector<Someone> people = {
      {"Gru", "Dzien", "", 24, 12, 1970}, {"Sty", "Dzien", "", 6, 1, 1971},
      {"Wrz", "Dzien", "", 15, 9, 1972},  {"Paz", "Dzien", "", 31, 10, 1973},
      {"Lis", "Dzien", "", 30, 11, 1974}, {"Wrz", "Drugi", "N", 30, 9, 1975}};
  RunResult run = RunMonth(people, c.today, c.keys);
  ASSERT_EQ(run.status, 250) << run.output;
  auto drawings = DrawingsIn(run.trace);
  ASSERT_EQ(drawings.size(), c.months.size());
  for (size_t i = 0; i < drawings.size(); ++i)
    EXPECT_EQ(drawings[i], Drawing(people, c.months[i].first, c.months[i].second))
        << "drawing " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, MonthStepping,
    ::testing::Values(
        StepCase{"LeftInJanuary", "2025-01-10", "left", {{1, 2025}, {12, 2024}}},
        StepCase{"RightInDecember", "2024-12-05", "right", {{12, 2024}, {1, 2025}}},
        StepCase{"BackAndForth",
                 "2024-09-15",
                 "right right left left left",
                 {{9, 2024}, {10, 2024}, {11, 2024}, {10, 2024}, {9, 2024}, {8, 2024}}},
        StepCase{"AWholeYear",
                 "2024-09-15",
                 "right right right right right right right right right right right right",
                 {{9, 2024},
                  {10, 2024},
                  {11, 2024},
                  {12, 2024},
                  {1, 2025},
                  {2, 2025},
                  {3, 2025},
                  {4, 2025},
                  {5, 2025},
                  {6, 2025},
                  {7, 2025},
                  {8, 2025},
                  {9, 2025}}},
        // Leaving and coming back starts at today's month again; Enter leaves like Escape.
        StepCase{"LeaveAndReenter",
                 "2024-09-15",
                 "right right esc enter left enter enter",
                 {{9, 2024}, {10, 2024}, {11, 2024}, {9, 2024}, {8, 2024}, {9, 2024}}},
        // Nothing but the two arrows draws: plain K and M, other extended keys, letters.
        StepCase{"OtherKeysDoNothing",
                 "2024-09-15",
                 "byte:75 byte:77 \"KMkm\" up down home end pgup pgdn ins del f1 f10 f12 tab bs "
                 "ctrl-a byte:224 right",
                 {{9, 2024}, {10, 2024}}}),
    [](const ::testing::TestParamInfo<StepCase>& param) { return std::string(param.param.name); });

TEST(MonthSteps, TodayIsAskedOnEntryOnly) {
  RunResult run = RunMonth(kNone, "2024-09-15", "right left esc enter right");
  ASSERT_EQ(run.status, 250) << run.output;
  EXPECT_EQ(LinesStartingWith(run.trace, "TodayDate"),
            (std::vector<std::string>{"TodayDate 2024 9 15 0", "TodayDate 2024 9 15 0"}));
}

// --- the file's failures

TEST(MonthFile, MissingFileEndsTheProgramAfterTheGrid) {
  RunResult run = RunOnFile(std::nullopt, "2024-09-15", "", true);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.output, "Runtime error 002 at 0A47:0136.\r\n");
  auto drawings = DrawingsIn(run.trace);
  ASSERT_EQ(drawings.size(), 1u);
  EXPECT_EQ(drawings[0], DrawingHead(9, 2024));
  EXPECT_EQ(run.trace.back(), "Exit 2");
  Image image;
  ASSERT_TRUE(ReadPng(run.ExitShotPath(), &image));
  EXPECT_EQ(ColourAt(image, 634, 300), 1);                  // the grid's last vertical line
  EXPECT_EQ(CountColour(image, 1, 201, 101, 261, 145), 0);  // no day number in row 0
  EXPECT_FALSE(FileExists(run.dir + "/urodziny.dat"));
}

// A data file that cannot be read in blocks (a FIFO: a positioned read fails) is scanned
// record by record, which finds it at its end at once: the plain grid, no failure.
TEST(MonthFile, UnreadableInBlocksDrawsAsTheRecordScan) {
  std::string dir = MakeTempDir();
  ASSERT_EQ(mkfifo((dir + "/urodziny.dat").c_str(), 0644), 0);
  RunOptions options;
  options.keys = "enter right";
  options.dir = dir;
  RunResult run = RunProgram(options);
  ASSERT_EQ(run.status, 250) << run.output;
  auto drawings = DrawingsIn(run.trace);
  ASSERT_EQ(drawings.size(), 2u);
  EXPECT_EQ(drawings[0], Drawing(kNone, 9, 2024));
  EXPECT_EQ(drawings[1], Drawing(kNone, 10, 2024));
}

// count people born on 1 September.
std::vector<Someone> OnDayOne(int count) {
  std::vector<Someone> out;
  for (int i = 0; i < count; ++i)
    out.push_back({"I" + std::to_string(i), "N", i % 2 ? "P" : "", 1, 9, 1990});
  return out;
}

struct BrokenCase {
  const char* name;
  std::vector<Someone> whole;  // the whole records
  size_t extra;                // bytes of a broken record after them
};

class BrokenFile : public ::testing::TestWithParam<BrokenCase> {};

// A file that ends inside a record fails on day 1, at the broken record: the day's lines from
// the whole records before it are drawn, its number is not.
TEST_P(BrokenFile, EndsWithErrorOneHundredDuringDayOne) {
  const BrokenCase& c = GetParam();
  Bytes file = FileOf(c.whole);
  Bytes tail = RecordBytes("Pol", "Rekordu", "", 1, 9, 2000);
  file.insert(file.end(), tail.begin(), tail.begin() + static_cast<long>(c.extra));
  RunResult run = RunOnFile(file);
  EXPECT_EQ(run.status, 100);
  EXPECT_EQ(run.output, "Runtime error 100 at 0A47:01D2.\r\n");
  auto drawings = DrawingsIn(run.trace);
  ASSERT_EQ(drawings.size(), 1u);
  std::vector<std::string> expected = DrawingHead(9, 2024);
  int lineCount = 0;
  AppendDay(&expected, c.whole, 1, 9, 2024, &lineCount);
  expected.pop_back();  // day 1's number is not drawn
  EXPECT_EQ(drawings[0], expected);
  EXPECT_EQ(run.trace.back(), "Exit 100");
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, BrokenFile,
    ::testing::Values(
        BrokenCase{"ThousandBytes", {{"Pierwszy", "Dzien", "P", 1, 9, 1999}}, 226},
        BrokenCase{"ThousandBytesNoMatch", {{"Inny", "Miesiac", "", 1, 10, 1999}}, 226},
        BrokenCase{"OnlyABrokenRecord", {}, 500},
        BrokenCase{
            "OneByteTooMany",
            {{"A", "Jeden", "", 1, 9, 1}, {"B", "Dwa", "", 2, 9, 2}, {"C", "Jeden", "", 1, 9, 3}},
            1},
        BrokenCase{"OneByteShort", {{"A", "Jeden", "", 1, 9, 1}, {"B", "Dwa", "", 1, 9, 2}}, 773},
        BrokenCase{"TwentyThousandOnDayOneThenAShortRecord", OnDayOne(20000), 773}),
    [](const ::testing::TestParamInfo<BrokenCase>& param) {
      return std::string(param.param.name);
    });

// --- many birthdays in one month

// People born in September 2024's month on the days the table gives, with others between.
std::vector<Someone> Crowd(const std::vector<std::pair<int, int>>& daysAndCounts) {
  std::vector<Someone> out;
  size_t round = 0;
  for (bool more = true; more; ++round) {
    more = false;
    for (const auto& [day, count] : daysAndCounts) {
      if (round >= static_cast<size_t>(count)) continue;
      more = true;
      std::string n = std::to_string(out.size());
      out.push_back(
          {"I" + n, "N" + n, round % 3 == 0 ? "" : "P" + n, static_cast<uint16_t>(day), 9, 1990});
      if (out.size() % 5 == 0)
        out.push_back({"X" + n, "Y" + n, "", static_cast<uint16_t>(day), 8, 1990});
    }
  }
  return out;
}

// An earlier block scan held at most 16,384 birthdays at once; these cross that limit.
constexpr int kOldLimit = 16384;
constexpr int kTooMany = kOldLimit + 100;

// The days given, each with count birthdays and one more for each day of its number.
std::vector<std::pair<int, int>> SpreadOver(const std::vector<int>& days,
                                            int count = kOldLimit / 16) {
  std::vector<std::pair<int, int>> out;
  for (int day : days) out.push_back({day, count + day});
  return out;
}

std::vector<int> EveryDayOfSeptember() {
  std::vector<int> days;
  for (int day = 1; day <= 30; ++day) days.push_back(day);
  return days;
}

struct CrowdCase {
  const char* name;
  std::vector<std::pair<int, int>> daysAndCounts;
};

class CrowdedMonth : public ::testing::TestWithParam<CrowdCase> {};

// More birthdays than the view holds at once still come out by day, then in file order.
TEST_P(CrowdedMonth, DrawsEveryBirthdayInOrder) {
  std::vector<Someone> people = Crowd(GetParam().daysAndCounts);
  RunResult run = RunMonth(people, "2024-09-15", "right left");
  ASSERT_EQ(run.status, 250) << run.output;
  auto drawings = DrawingsIn(run.trace);
  ASSERT_EQ(drawings.size(), 3u);
  std::vector<std::string> september = Drawing(people, 9, 2024);
  EXPECT_TRUE(drawings[0] == september) << "September differs";
  EXPECT_TRUE(drawings[1] == Drawing(people, 10, 2024)) << "October differs";
  EXPECT_TRUE(drawings[2] == september) << "September again differs";
}

INSTANTIATE_TEST_SUITE_P(
    Counts, CrowdedMonth,
    ::testing::Values(
        CrowdCase{"SpreadOverTheMonth", SpreadOver({1,  2,  3,  4,  5,  9,  15, 16, 17, 18, 19,
                                                    20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30})},
        CrowdCase{"OneDayTooManyToHold", {{3, 20}, {14, kTooMany}, {15, 5}, {30, 10}}},
        CrowdCase{"LastDayTooManyToHold", {{1, 3}, {30, kTooMany}}},
        CrowdCase{"TwentyThousandInTheMonth", SpreadOver(EveryDayOfSeptember(), 652)},
        CrowdCase{"TwentyThousandOnOneDay", {{1, 3}, {17, 20000}, {30, 2}}}),
    [](const ::testing::TestParamInfo<CrowdCase>& param) { return std::string(param.param.name); });

}  // namespace
