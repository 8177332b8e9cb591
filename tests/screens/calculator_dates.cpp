// The date calculator through the runner: its menu, the three entry screens, the result
// screen, the day counts and weekdays against std::chrono, and odd dates that must not fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/support.h"

namespace {

// After the intro: main menu item 3, "Kalkulator dat".
const std::string kToCalculator = "down down enter";
// From the calculator's menu with item 1 highlighted.
const std::string kFirstDate = " enter";
const std::string kSecondDate = " down enter";
const std::string kDifference = " down down enter";
const std::string kBack = " down down down enter";

// The names as a user reads them on the screen, written out here independently of the program.
const char* const kWeekdays[7] = {"Niedziela", "Poniedzialek", "Wtorek", "Sroda",
                                  "Czwartek",  "Piatek",       "Sobota"};
const char* const kMonths[13] = {
    "",       "Styczen",  "Luty",     "Marzec",      "Kwiecien", "Maj",     "Czerwiec",
    "Lipiec", "Sierpien", "Wrzesien", "Pazdziernik", "Listopad", "Grudzien"};

struct Day {
  int year;
  unsigned month;  // 1 to 12
  int day;         // 0 or one past the month's end count on from the 1st
};

std::chrono::sys_days DaysOf(const Day& d) {
  using namespace std::chrono;
  return sys_days{year{d.year} / month{d.month} / 1} + days{d.day - 1};
}

long DaysApart(const Day& a, const Day& b) {
  long n = (DaysOf(a) - DaysOf(b)).count();
  return n < 0 ? -n : n;
}

// «Zmien date : 1 - Styczen - 1980 (Wtorek)», with the weekday from std::chrono.
std::string ItemFor(const Day& d) {
  unsigned weekday = std::chrono::weekday{DaysOf(d)}.c_encoding();  // 0 is Sunday
  return "Zmien date : " + std::to_string(d.day) + " - " + kMonths[d.month] + " - " +
         std::to_string(d.year) + " (" + kWeekdays[weekday] + ")";
}

// The three entry screens typed in turn; an empty field is Enter alone.
std::string Fields(const std::string& day, const std::string& month, const std::string& year) {
  std::string keys;
  for (const std::string* field : {&day, &month, &year})
    keys += (field->empty() ? "" : " \"" + *field + "\"") + " enter";
  return keys;
}

std::string Fields(const Day& d) {
  return Fields(std::to_string(d.day), std::to_string(d.month), std::to_string(d.year));
}

struct Drawn {
  int colour = -1;
  std::string text;  // as the trace writes it, escapes kept, without the quotes
};
using Screen = std::map<std::pair<int, int>, Drawn>;  // by (x, y)

// The canvas as it stood at trace line end: every text drawn since the last ClearDevice,
// by position, in the colour last set before it; a later text at a place replaces the earlier.
Screen ScreenAt(const std::vector<std::string>& trace, size_t end) {
  Screen screen;
  int colour = -1;
  for (size_t i = 0; i < end && i < trace.size(); ++i) {
    const std::string& line = trace[i];
    int x = 0, y = 0, c = 0;
    if (line == "ClearDevice") {
      screen.clear();
    } else if (std::sscanf(line.c_str(), "SetColor %d", &c) == 1) {
      colour = c;
    } else if (std::sscanf(line.c_str(), "OutTextXY %d %d", &x, &y) == 2) {
      size_t quote = line.find('"');
      screen[{x, y}] = {colour, line.substr(quote + 1, line.size() - quote - 2)};
    }
  }
  return screen;
}

Screen ScreenAtEnd(const std::vector<std::string>& trace) { return ScreenAt(trace, trace.size()); }

void ExpectShown(const Screen& screen, int x, int y, int colour, const std::string& text) {
  auto at = screen.find({x, y});
  ASSERT_NE(at, screen.end()) << "no text at (" << x << ", " << y << ")";
  EXPECT_EQ(at->second.text, text) << "at (" << x << ", " << y << ")";
  EXPECT_EQ(at->second.colour, colour) << "colour of \"" << text << "\"";
}

// The calculator's menu on 640 x 480: items at x 239, y 95, 190, 285, 380; highlighted one red.
void ExpectCalculatorMenu(const Screen& screen, const std::string& first, const std::string& second,
                          int highlighted = 1) {
  const std::string items[4] = {first, second, "Oblicz roznice", "Wroc"};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE("item " + std::to_string(i + 1));
    ExpectShown(screen, 239, 95 * (i + 1), i + 1 == highlighted ? 4 : 1, items[i]);
  }
}

// The counts shown at (279, 239), in order, without the quotes.
std::vector<std::string> CountsShown(const std::vector<std::string>& trace) {
  std::vector<std::string> counts;
  for (const std::string& line : LinesStartingWith(trace, "OutTextXY 279 239 \""))
    counts.push_back(line.substr(19, line.size() - 20));
  return counts;
}

// The program with these keys and an empty data file; they must end at a key wait.
RunResult RunToWait(const std::string& keys) {
  RunOptions options;
  options.keys = keys;
  options.dataFile = Bytes{};
  RunResult run = RunProgram(options);
  EXPECT_EQ(run.status, 250) << run.output;
  EXPECT_FALSE(run.trace.empty() || run.trace.back() != "EndOfScript");
  return run;
}

const Day kDefault = {1980, 1, 1};
const std::string kDefaultItem = "Zmien date : 1 - Styczen - 1980 (Wtorek)";

TEST(CalculatorMenu, OpensWithBothDatesOnTheFirstOfJanuary1980) {
  RunResult run = RunToWait(kToCalculator);
  EXPECT_EQ(ItemFor(kDefault), kDefaultItem);
  Screen screen = ScreenAtEnd(run.trace);
  ExpectCalculatorMenu(screen, kDefaultItem, kDefaultItem);
  ExpectShown(screen, 264, 30, 1, "SOLBERIANTUS");
  EXPECT_EQ(screen.size(), 5u);  // the title and the four items, nothing else
}

TEST(CalculatorResult, RightAfterEntryShowsZeroDaysAndARedWroc) {
  RunResult run = RunToWait(kToCalculator + kDifference);
  Screen screen = ScreenAtEnd(run.trace);
  EXPECT_EQ(screen.size(), 3u);  // no banner, no title
  ExpectShown(screen, 279, 199, 1, "Roznica wynosi");
  ExpectShown(screen, 279, 239, 1, "0 dni");
  ExpectShown(screen, 279, 279, 4, "wroc");
}

TEST(CalculatorEntry, ThreeScreensInTurnThenTheMenuWithTheNewDate) {
  // The worked screens: 1 March 1980 into the second date, then the difference.
  RunResult run = RunToWait(kToCalculator + kSecondDate + Fields("1", "3", "1980"));
  const std::string march = "Zmien date : 1 - Marzec - 1980 (Sobota)";
  EXPECT_EQ(ItemFor({1980, 3, 1}), march);
  ExpectCalculatorMenu(ScreenAtEnd(run.trace), kDefaultItem, march);
  // Prompt and text, redrawn after every key; the text at each key wait is what was typed so far.
  EXPECT_EQ(LinesStartingWith(run.trace, "OutTextXY 169 239 "),
            (std::vector<std::string>{
                "OutTextXY 169 239 \"Podaj Dzien\"", "OutTextXY 169 239 \"Podaj Dzien\"",
                "OutTextXY 169 239 \"Podaj Miesiac(liczba)\"",
                "OutTextXY 169 239 \"Podaj Miesiac(liczba)\"", "OutTextXY 169 239 \"Podaj Rok\"",
                "OutTextXY 169 239 \"Podaj Rok\"", "OutTextXY 169 239 \"Podaj Rok\"",
                "OutTextXY 169 239 \"Podaj Rok\"", "OutTextXY 169 239 \"Podaj Rok\""}));
  EXPECT_EQ(
      LinesStartingWith(run.trace, "OutTextXY 369 239 "),
      (std::vector<std::string>{
          "OutTextXY 369 239 \"\"", "OutTextXY 369 239 \"1\"", "OutTextXY 369 239 \"\"",
          "OutTextXY 369 239 \"3\"", "OutTextXY 369 239 \"\"", "OutTextXY 369 239 \"1\"",
          "OutTextXY 369 239 \"19\"", "OutTextXY 369 239 \"198\"", "OutTextXY 369 239 \"1980\""}));
  // Each entry screen is the prompt and the text alone, in blue.
  int year = FindLine(run.trace, "OutTextXY 369 239 \"1980\"");
  ASSERT_GE(year, 0);
  Screen entry = ScreenAt(run.trace, static_cast<size_t>(year) + 1);
  EXPECT_EQ(entry.size(), 2u);
  ExpectShown(entry, 169, 239, 1, "Podaj Rok");
  ExpectShown(entry, 369, 239, 1, "1980");
  // No tone on the entry screens: only the menus sound, once a character (0 80 0 80 13, 0 80 13).
  EXPECT_EQ(LinesStartingWith(run.trace, "ToneOn ").size(), 5u + 3u);

  RunResult result =
      RunToWait(kToCalculator + kSecondDate + Fields("1", "3", "1980") + kDifference);
  EXPECT_EQ(CountsShown(result.trace), std::vector<std::string>{"60 dni"});
}

TEST(CalculatorEntry, EnterOnAnEmptyDayStoresDayZero) {
  RunResult run = RunToWait(kToCalculator + kFirstDate + Fields("", "1", "1980"));
  const std::string dayZero = "Zmien date : 0 - Styczen - 1980 (Poniedzialek)";
  EXPECT_EQ(ItemFor({1980, 1, 0}), dayZero);
  ExpectCalculatorMenu(ScreenAtEnd(run.trace), dayZero, kDefaultItem);
}

struct CountCase {
  const char* name;
  Day first;
  Day second;
};

class CalculatorCounts : public ::testing::TestWithParam<CountCase> {};

// Both orders in one visit: the first pair, the result, any key, the pair swapped, the result.
TEST_P(CalculatorCounts, MatchTheCalendarInBothOrders) {
  const CountCase& c = GetParam();
  RunResult run = RunToWait(kToCalculator + kFirstDate + Fields(c.first) + kSecondDate +
                            Fields(c.second) + kDifference + " \"x\"" + kFirstDate +
                            Fields(c.second) + kSecondDate + Fields(c.first) + kDifference);
  std::string count = std::to_string(DaysApart(c.first, c.second)) + " dni";
  EXPECT_EQ(CountsShown(run.trace), (std::vector<std::string>{count, count}));
  std::vector<std::string> firsts = LinesStartingWith(run.trace, "OutTextXY 239 95 ");
  std::vector<std::string> seconds = LinesStartingWith(run.trace, "OutTextXY 239 190 ");
  EXPECT_NE(
      std::find(firsts.begin(), firsts.end(), "OutTextXY 239 95 \"" + ItemFor(c.first) + "\""),
      firsts.end());
  EXPECT_NE(
      std::find(seconds.begin(), seconds.end(), "OutTextXY 239 190 \"" + ItemFor(c.second) + "\""),
      seconds.end());
  // The menu before the second result showed the two dates swapped.
  EXPECT_EQ(firsts.back(), "OutTextXY 239 95 \"" + ItemFor(c.second) + "\"");
  EXPECT_EQ(seconds.back(), "OutTextXY 239 190 \"" + ItemFor(c.first) + "\"");
}

INSTANTIATE_TEST_SUITE_P(
    Calculator, CalculatorCounts,
    ::testing::Values(CountCase{"OneMonthOfALeapYear", {1980, 1, 1}, {1980, 3, 1}},
                      CountCase{"FebruaryOf1980", {1980, 2, 1}, {1980, 3, 1}},
                      CountCase{"AcrossTheMillennium", {1999, 12, 31}, {2000, 1, 1}},
                      CountCase{"NoLeapDayIn1900", {1900, 2, 28}, {1900, 3, 1}},
                      CountCase{"LeapDayIn2000", {2000, 2, 28}, {2000, 3, 1}},
                      CountCase{"ACentury", {1900, 1, 1}, {2000, 1, 1}},
                      CountCase{"TheLargestCount", {1980, 1, 1}, {2159, 6, 6}},
                      CountCase{"EqualDates", {2000, 2, 29}, {2000, 2, 29}},
                      CountCase{"YearOne", {1, 1, 1}, {1, 12, 31}}),
    [](const ::testing::TestParamInfo<CountCase>& param) { return std::string(param.param.name); });

TEST(CalculatorVisits, DatesLastOneVisitAndSurviveTheResultAndTheOtherDate) {
  const Day birthday = {1995, 7, 14};
  const Day later = {2001, 9, 11};
  std::string keys = kToCalculator + kFirstDate + Fields(birthday) + kDifference + " enter" +
                     kSecondDate + Fields(later);
  RunResult within = RunToWait(keys);
  ExpectCalculatorMenu(ScreenAtEnd(within.trace), ItemFor(birthday), ItemFor(later));
  // After the result screen and after a date entry the menu opens on item 1.
  RunResult moved = RunToWait(keys + " down");
  ExpectCalculatorMenu(ScreenAtEnd(moved.trace), ItemFor(birthday), ItemFor(later), 2);
  // Wroc, and in again: both dates are back to 1 January 1980.
  RunResult again = RunToWait(keys + kBack + " " + kToCalculator);
  ExpectCalculatorMenu(ScreenAtEnd(again.trace), kDefaultItem, kDefaultItem);
  RunResult count = RunToWait(keys + kBack + " " + kToCalculator + kDifference);
  // The first result came before the second date was typed.
  EXPECT_EQ(
      CountsShown(count.trace),
      (std::vector<std::string>{std::to_string(DaysApart(birthday, kDefault)) + " dni", "0 dni"}));
}

TEST(CalculatorResult, OneCharacterEndsItSoAnArrowsScanCodeMovesTheMenu) {
  RunResult run = RunToWait(kToCalculator + kDifference + " down");
  int wroc = FindLine(run.trace, "OutTextXY 279 279 \"wroc\"");
  ASSERT_GE(wroc, 0);
  // The result screen takes the 0 quietly; the fresh menu takes the 80, sounds and moves.
  ASSERT_EQ(run.trace[static_cast<size_t>(wroc) + 1], "WaitKey 0");
  int scan = FindLine(run.trace, "WaitKey 80", wroc);
  ASSERT_GE(scan, 0);
  ExpectCalculatorMenu(ScreenAt(run.trace, static_cast<size_t>(scan)), kDefaultItem, kDefaultItem,
                       1);
  std::vector<std::string> after(run.trace.begin() + wroc, run.trace.end());
  EXPECT_EQ(LinesStartingWith(after, "ToneOn "), std::vector<std::string>{"ToneOn 494"});
  EXPECT_EQ(run.trace[static_cast<size_t>(scan) + 1], "ToneOn 494");
  EXPECT_EQ(run.trace[static_cast<size_t>(scan) + 2], "PauseMs 20");
  EXPECT_EQ(run.trace[static_cast<size_t>(scan) + 3], "ToneOff");
  ExpectCalculatorMenu(ScreenAtEnd(run.trace), kDefaultItem, kDefaultItem, 2);
}

TEST(CalculatorEntry, AllThreeScreensOpenEmptyAfterTheRecordEditorEditedAName) {
  // Edytuj spis urodzin, Dodaj urodziny, Zmien imie: "Jan"; then Anuluj, Wroc, Kalkulator dat.
  const std::string editor =
      "down enter enter enter \"Jan\" enter down down down down down down down enter";
  std::string keys = editor + kBack + " " + kToCalculator + kFirstDate + Fields("5", "6", "1990");
  RunResult run = RunToWait(keys);
  ASSERT_GE(FindLine(run.trace, "OutTextXY 369 239 \"Jan\""), 0);  // the editor did hold the name
  for (const char* prompt : {"Podaj Dzien", "Podaj Miesiac(liczba)", "Podaj Rok"}) {
    SCOPED_TRACE(prompt);
    int at = FindLine(run.trace, std::string("OutTextXY 169 239 \"") + prompt + "\"");
    ASSERT_GE(at, 0);
    EXPECT_EQ(run.trace[static_cast<size_t>(at) + 1], "OutTextXY 369 239 \"\"");
  }
  ExpectCalculatorMenu(ScreenAtEnd(run.trace), ItemFor({1990, 6, 5}), kDefaultItem);
}

// Dates the calendar has no answer for: nothing fails, and the screens show the calendar's
// choices, written out here. A month outside 1 to 12 is named "???". The weekday follows the
// formula with its 16-bit sums: month 13 reads as January of the same year, month 0 as
// December; January of year 0 counts from year 65535; a day past the month's end counts on
// from its 1st (checked with Python's datetime, over the 400-year cycle for the far years).
// A day count past 16 bits shows as 65535.
struct OddCase {
  const char* name;
  const char* day;
  const char* month;
  const char* year;
  const char* item;   // the second date's item
  const char* count;  // the days from 1 January 1980
};

class CalculatorOddDates : public ::testing::TestWithParam<OddCase> {};

TEST_P(CalculatorOddDates, ShowWhatTheCalendarChoseAndNeverFail) {
  const OddCase& c = GetParam();
  RunResult run =
      RunToWait(kToCalculator + kSecondDate + Fields(c.day, c.month, c.year) + kDifference);
  ASSERT_GE(FindLine(run.trace, std::string("OutTextXY 239 190 \"") + c.item + "\""), 0) << c.item;
  EXPECT_EQ(CountsShown(run.trace), std::vector<std::string>{c.count});
}

INSTANTIATE_TEST_SUITE_P(
    Calculator, CalculatorOddDates,
    ::testing::Values(
        OddCase{"MonthThirteen", "1", "13", "1980", "Zmien date : 1 - ??? - 1980 (Wtorek)",
                "366 dni"},
        OddCase{"MonthZero", "1", "0", "1980", "Zmien date : 1 - ??? - 1980 (Poniedzialek)",
                "0 dni"},
        OddCase{"DayForty", "40", "2", "1980", "Zmien date : 40 - Luty - 1980 (Wtorek)", "70 dni"},
        OddCase{"YearZero", "1", "1", "0", "Zmien date : 1 - Styczen - 0 (Sroda)", "65535 dni"},
        OddCase{"EverythingAtItsTop", "65535", "65535", "65535",
                "Zmien date : 65535 - ??? - 65535 (Piatek)", "65535 dni"},
        OddCase{"WrappedTexts", "-1", "70000", "$7C0", "Zmien date : 65535 - ??? - 1984 (Sobota)",
                "65535 dni"},
        OddCase{"MoreThan65535DaysAway", "1", "1", "1800",
                "Zmien date : 1 - Styczen - 1800 (Sroda)", "65535 dni"},
        OddCase{"FarFuture", "31", "12", "9999", "Zmien date : 31 - Grudzien - 9999 (Piatek)",
                "65535 dni"}),
    [](const ::testing::TestParamInfo<OddCase>& param) { return std::string(param.param.name); });

// The weekdays the calendar settles for months outside 1 to 12, against std::chrono.
TEST(CalculatorOddDates, MonthThirteenIsJanuaryAndMonthZeroIsDecemberForTheWeekday) {
  RunResult run = RunToWait(kToCalculator + kFirstDate + Fields("1", "13", "1980") + kSecondDate +
                            Fields("1", "0", "1980"));
  Screen screen = ScreenAtEnd(run.trace);
  unsigned january = std::chrono::weekday{DaysOf({1980, 1, 1})}.c_encoding();
  unsigned december = std::chrono::weekday{DaysOf({1980, 12, 1})}.c_encoding();
  ExpectCalculatorMenu(screen,
                       std::string("Zmien date : 1 - ??? - 1980 (") + kWeekdays[january] + ")",
                       std::string("Zmien date : 1 - ??? - 1980 (") + kWeekdays[december] + ")");
}

}  // namespace
