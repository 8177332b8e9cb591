// Calendar arithmetic against std::chrono and against the day-count definition summed plainly.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "calendar/calendar.h"

namespace chr = std::chrono;

static std::string Text(const ShortText& t) {
  return std::string(reinterpret_cast<const char*>(t.chars), t.length);
}

// The leap rule on a stored year read as signed 16-bit, written out independently.
static bool ReferenceLeap(uint16_t stored) {
  int y = stored >= 32768 ? stored - 65536 : stored;
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// Month lengths by the 16-bit month number: months outside 1 to 12 count 31 days.
static uint32_t ReferenceMonthLength(uint32_t month, uint16_t year) {
  static const uint32_t kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 31;
  return month == 2 && ReferenceLeap(year) ? 29 : kLengths[month - 1];
}

// Days in the stored years 0 to y - 1, summed one year at a time.
static const std::vector<int64_t>& YearsBefore() {
  static std::vector<int64_t> table = [] {
    std::vector<int64_t> t(65537, 0);
    for (uint32_t y = 0; y < 65536; ++y)
      t[y + 1] = t[y] + (ReferenceLeap(static_cast<uint16_t>(y)) ? 366 : 365);
    return t;
  }();
  return table;
}

// The day number of the definition, counted from year 0 instead of the smaller year
// (the same constant moves both dates, so differences are unchanged).
static int64_t ReferenceDayNumber(const Date& d) {
  int64_t n = YearsBefore()[d.year];
  for (uint32_t k = 1; k < d.month; ++k) n += ReferenceMonthLength(k, d.year);
  return n + d.day;
}

static int64_t ReferenceDistance(const Date& a, const Date& b) {
  int64_t diff = ReferenceDayNumber(a) - ReferenceDayNumber(b);
  return diff < 0 ? -diff : diff;
}

static uint8_t ChronoWeekday(const chr::year_month_day& ymd) {
  return static_cast<uint8_t>(chr::weekday{chr::sys_days{ymd}}.c_encoding());
}

static Date FromChrono(const chr::year_month_day& ymd) {
  return Date{static_cast<uint16_t>(static_cast<unsigned>(ymd.day())),
              static_cast<uint16_t>(static_cast<unsigned>(ymd.month())),
              static_cast<uint16_t>(static_cast<int>(ymd.year()))};
}

static std::string Show(const Date& d) {
  return std::to_string(d.year) + "-" + std::to_string(d.month) + "-" + std::to_string(d.day);
}

// --- leap years and month lengths

TEST(LeapYear, GregorianRuleOnTheSignedYear) {
  struct Case {
    uint16_t stored;
    bool leap;
  };
  static const Case kCases[] = {
      {1980, true},   {2000, true},   {1900, false}, {1981, false},
      {2100, false},  {0, true},      {32900, true},  // tested as -32636: divisible by 4, not by 100
      {32768, true},                                  // -32768
      {32767, false}, {65535, false},                 // -1
      {65436, false},                                 // -100
      {65136, true},                                  // -400
      {32800, true},                                  // -32736, although 32800 is a century
      {32836, false},                                 // -32700: a century that is not a leap year
  };
  for (const Case& c : kCases)
    EXPECT_EQ(IsLeapYear(static_cast<int16_t>(c.stored)), c.leap) << c.stored;
  for (uint32_t y = 0; y < 65536; ++y)
    ASSERT_EQ(IsLeapYear(static_cast<int16_t>(y)), ReferenceLeap(static_cast<uint16_t>(y))) << y;
}

TEST(DaysInMonth, MonthLengthsAndMonthsWithoutAName) {
  struct Case {
    uint8_t month;
    uint16_t year;
    uint8_t days;
  };
  static const Case kCases[] = {
      {2, 1900, 28}, {2, 2000, 29},  {2, 1980, 29},   {4, 1980, 30},  {12, 1980, 31},
      {1, 1981, 31}, {9, 1981, 30},  {11, 1981, 30},  {2, 32900, 29}, {2, 65436, 28},
      {0, 1980, 31}, {13, 1980, 31}, {255, 1980, 31},  // no such month: 31
  };
  for (const Case& c : kCases)
    EXPECT_EQ(DaysInMonth(c.month, static_cast<int16_t>(c.year)), c.days)
        << int{c.month} << "/" << c.year;
}

// --- every operation is total over the 16-bit range

TEST(Calendar, ExtremeValuesInEveryField) {
  static const uint16_t kMonths[] = {0, 1, 2, 12, 13, 255, 256, 258, 65535};
  static const uint16_t kYears[] = {0, 1, 32767, 32768, 65535};
  static const uint16_t kDays[] = {0, 1, 65535};
  std::vector<Date> dates;
  for (uint16_t m : kMonths)
    for (uint16_t y : kYears)
      for (uint16_t d : kDays) dates.push_back(Date{d, m, y});
  for (const Date& a : dates) {
    uint8_t length = DaysInMonth(static_cast<uint8_t>(a.month), static_cast<int16_t>(a.year));
    EXPECT_TRUE(length >= 28 && length <= 31) << Show(a);
    EXPECT_LE(DayOfWeek(a), 6) << Show(a);
    EXPECT_GT(MonthName(a.month).length, 0) << Show(a);
    for (const Date& b : dates) {
      int64_t expected = ReferenceDistance(a, b);
      ASSERT_EQ(DayDistance(a, b), expected) << Show(a) << " " << Show(b);
      ASSERT_EQ(DaysBetween(a, b), expected > 65535 ? 65535 : expected)
          << Show(a) << " " << Show(b);
    }
  }
}

// --- weekdays

TEST(DayOfWeek, MatchesChronoFromYear1To9999) {
  chr::sys_days first = chr::sys_days{chr::year{1} / 1 / 1};
  chr::sys_days last = chr::sys_days{chr::year{9999} / 12 / 31};
  for (chr::sys_days day = first; day <= last; day += chr::days{1}) {
    chr::year_month_day ymd{day};
    Date date = FromChrono(ymd);
    ASSERT_EQ(DayOfWeek(date), ChronoWeekday(ymd)) << Show(date);
  }
}

TEST(DayOfWeek, KnownDatesAndWideFields) {
  struct Case {
    Date date;
    uint8_t weekday;
  };
  static const Case kCases[] = {
      {{1, 1, 1980}, 2}, {{1, 1, 2000}, 6}, {{29, 2, 2000}, 2},    {{31, 12, 1999}, 5},
      {{1, 1, 1900}, 1}, {{1, 3, 1980}, 6}, {{65535, 1, 1980}, 2},  // day + S is 65760: a 16-bit sum would give 0
      {{1, 1, 0}, 3},                                               // the year steps back to 65535
  };
  for (const Case& c : kCases) EXPECT_EQ(DayOfWeek(c.date), c.weekday) << Show(c.date);
  EXPECT_EQ(Text(kWeekdayNames[DayOfWeek(Date{1, 1, 1980})]), "Wtorek");
  for (uint32_t y = 0; y < 65536; ++y) {
    uint16_t year = static_cast<uint16_t>(y);
    // month 13 reads as January of the same year, month 0 as December
    ASSERT_EQ(DayOfWeek(Date{1, 13, year}), DayOfWeek(Date{1, 1, year})) << y;
    ASSERT_EQ(DayOfWeek(Date{9, 0, year}), DayOfWeek(Date{9, 12, year})) << y;
    // month + 9 wraps at 16 bits: 65535 reads as November (unwrapped it would be March)
    ASSERT_EQ(DayOfWeek(Date{9, 65535, year}), DayOfWeek(Date{9, 11, year})) << y;
  }
}

// --- day counts

TEST(DaysBetween, KnownCountsInBothOrders) {
  struct Case {
    Date a;
    Date b;
    uint16_t days;
  };
  static const Case kCases[] = {
      {{1, 2, 1980}, {1, 3, 1980}, 29},    {{15, 4, 1980}, {10, 2, 1980}, 65},
      {{5, 6, 1980}, {10, 6, 1980}, 5},    {{7, 7, 1977}, {7, 7, 1977}, 0},
      {{31, 12, 1999}, {1, 1, 2000}, 1},   {{1, 1, 1980}, {1, 1, 1981}, 366},
      {{1, 1, 1900}, {1, 1, 2000}, 36524}, {{28, 2, 1900}, {1, 3, 1900}, 1},
      {{28, 2, 2000}, {1, 3, 2000}, 2},    {{1, 1, 1980}, {6, 6, 2159}, 65535},
      {{1, 1, 1980}, {7, 6, 2159}, 65535},  // 65536 days: capped, not cut to 0
      {{1, 1, 1800}, {1, 1, 2000}, 65535},  // 73048 days
      {{0, 3, 1980}, {29, 2, 1980}, 0},     // day 0 is the day before the 1st
      {{32, 1, 1980}, {1, 2, 1980}, 0},     // one past the month's end runs on
      {{1, 13, 1980}, {1, 1, 1981}, 0},     // month 13 follows December
      {{1, 14, 1980}, {1, 2, 1981}, 0},     // and every later month has 31 days
      {{5, 0, 1980}, {5, 1, 1980}, 0},      // month 0 counts like January
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(DaysBetween(c.a, c.b), c.days) << Show(c.a) << " " << Show(c.b);
    EXPECT_EQ(DaysBetween(c.b, c.a), c.days) << Show(c.b) << " " << Show(c.a);
  }
  EXPECT_EQ(DayDistance(Date{1, 1, 1800}, Date{1, 1, 2000}), 73048u);
}

TEST(DaysBetween, MatchesChronoOnEveryPairWithinThreeYears) {
  std::vector<chr::sys_days> days;
  for (chr::sys_days d = chr::sys_days{chr::year{1999} / 1 / 1};
       d <= chr::sys_days{chr::year{2001} / 3 / 31}; d += chr::days{1})
    days.push_back(d);
  std::vector<Date> dates;
  for (chr::sys_days d : days) dates.push_back(FromChrono(chr::year_month_day{d}));
  for (size_t i = 0; i < days.size(); ++i)
    for (size_t j = 0; j < days.size(); ++j) {
      long expected = std::abs((days[i] - days[j]).count());
      ASSERT_EQ(DaysBetween(dates[i], dates[j]), expected)
          << Show(dates[i]) << " " << Show(dates[j]);
    }
}

TEST(DaysBetween, MatchesChronoOnRandomPairsThatFitSixteenBits) {
  std::mt19937 random(19800101);
  std::uniform_int_distribution<int> dayOf(0, 32767 * 366);
  std::uniform_int_distribution<int> apart(-65535, 65535);
  chr::sys_days origin = chr::sys_days{chr::year{0} / 1 / 1};
  int checked = 0;
  while (checked < 1000000) {
    chr::sys_days a = origin + chr::days{dayOf(random)};
    chr::sys_days b = a + chr::days{apart(random)};
    chr::year_month_day ya{a}, yb{b};
    if (!(ya.year() >= chr::year{0} && ya.year() <= chr::year{32767})) continue;
    if (!(yb.year() >= chr::year{0} && yb.year() <= chr::year{32767})) continue;
    ASSERT_EQ(DaysBetween(FromChrono(ya), FromChrono(yb)), std::abs((a - b).count()))
        << Show(FromChrono(ya)) << " " << Show(FromChrono(yb));
    ++checked;
  }
}

TEST(DaysBetween, MatchesTheSummedDefinitionOnRandomSixteenBitFields) {
  std::mt19937 random(65535);
  std::uniform_int_distribution<uint32_t> word(0, 65535);
  std::uniform_int_distribution<uint32_t> smallMonth(0, 14);
  for (int i = 0; i < 20000; ++i) {
    auto pick = [&] {
      uint16_t month = static_cast<uint16_t>(i % 2 == 0 ? word(random) : smallMonth(random));
      return Date{static_cast<uint16_t>(word(random)), month, static_cast<uint16_t>(word(random))};
    };
    Date a = pick();
    Date b = pick();
    if (i % 4 == 1) b.year = static_cast<uint16_t>(a.year + word(random) % 200);  // near years
    int64_t expected = ReferenceDistance(a, b);
    ASSERT_EQ(DayDistance(a, b), expected) << Show(a) << " " << Show(b);
    ASSERT_EQ(DaysBetween(a, b), expected > 65535 ? 65535 : expected) << Show(a) << " " << Show(b);
  }
}

// --- names

TEST(Names, MonthAndWeekdayTables) {
  static const char* const kMonths[13] = {
      "",       "Styczen",  "Luty",     "Marzec",      "Kwiecien", "Maj",     "Czerwiec",
      "Lipiec", "Sierpien", "Wrzesien", "Pazdziernik", "Listopad", "Grudzien"};
  static const char* const kWeekdays[7] = {"Niedziela", "Poniedzialek", "Wtorek", "Sroda",
                                           "Czwartek",  "Piatek",       "Sobota"};
  for (int m = 0; m <= 12; ++m) EXPECT_EQ(Text(kMonthNames[m]), kMonths[m]) << m;
  for (int w = 0; w < 7; ++w) EXPECT_EQ(Text(kWeekdayNames[w]), kWeekdays[w]) << w;
  for (uint16_t m = 1; m <= 12; ++m) EXPECT_EQ(&MonthName(m), &kMonthNames[m]) << m;
  for (uint16_t m : {0, 13, 255, 256, 257, 65535}) EXPECT_EQ(Text(MonthName(m)), "???") << m;
}
