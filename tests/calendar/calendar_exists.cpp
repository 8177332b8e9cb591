// DateExists against std::chrono's own calendar: every day and month 0 to 40 of the years
// 1 to 2400, a sample up to the last 16-bit year, and the unknown year 0.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>

#include "calendar/calendar.h"

namespace chr = std::chrono;

namespace {

// Whether std::chrono has the date; for a year past its range, the same date 400 years at a
// time earlier (the Gregorian calendar repeats every 400 years).
bool ChronoHas(unsigned day, unsigned month, int year) {
  while (year > 32767) year -= 400;
  return chr::year_month_day{chr::year{year}, chr::month{month}, chr::day{day}}.ok();
}

std::string Show(unsigned day, unsigned month, int year) {
  return std::to_string(year) + "-" + std::to_string(month) + "-" + std::to_string(day);
}

void ExpectAsChrono(unsigned day, unsigned month, int year) {
  auto d = static_cast<uint16_t>(day), m = static_cast<uint16_t>(month),
       y = static_cast<uint16_t>(year);
  ASSERT_EQ(DateExists(d, m, y), ChronoHas(day, month, year)) << Show(day, month, year);
}

TEST(DateExists, EveryDayAndMonthOfYears1To2400) {
  for (int year = 1; year <= 2400; ++year)
    for (unsigned month = 0; month <= 40; ++month)
      for (unsigned day = 0; day <= 40; ++day) ExpectAsChrono(day, month, year);
}

// The days around the end of February decide the leap rule: every year from 2401 on.
TEST(DateExists, EndOfFebruaryOfEveryLaterYear) {
  for (int year = 2401; year <= 65535; ++year)
    for (unsigned day = 28; day <= 30; ++day) ExpectAsChrono(day, 2, year);
}

TEST(DateExists, SampleUpToTheLastYear) {
  std::mt19937 random(20240915);
  std::uniform_int_distribution<int> years(2401, 65535);
  std::uniform_int_distribution<unsigned> days(0, 40);
  for (int i = 0; i < 200000; ++i) {
    int year = i < 100000 ? 2401 + i % (9999 - 2400) : years(random);
    ExpectAsChrono(days(random), days(random), year);
  }
}

// Year 0 is an unknown year: a date exists when it does in some year (29 February in a
// leap year), whatever month and day are given.
TEST(DateExists, UnknownYearTakesEveryDateOfSomeYear) {
  for (unsigned month = 0; month <= 40; ++month)
    for (unsigned day = 0; day <= 40; ++day) {
      bool inSomeYear = ChronoHas(day, month, 2023) || ChronoHas(day, month, 2024);
      EXPECT_EQ(DateExists(static_cast<uint16_t>(day), static_cast<uint16_t>(month), 0), inSomeYear)
          << Show(day, month, 0);
    }
}

// The cases that matter to the list, by name; 32900 is a common year here, though the
// window's signed reading of it (IsLeapYear) gives a leap year.
TEST(DateExists, NamedCases) {
  struct Case {
    uint16_t day, month, year;
    bool exists;
  };
  static const Case kCases[] = {
      {29, 2, 1981, false},  {29, 2, 1980, true},   {29, 2, 1900, false}, {29, 2, 2000, true},
      {29, 2, 0, true},      {30, 2, 0, false},     {31, 4, 1990, false}, {30, 4, 1990, true},
      {0, 5, 1990, false},   {1, 0, 1990, false},   {1, 13, 1990, false}, {31, 12, 9999, true},
      {29, 2, 32900, false}, {29, 2, 65535, false}, {1, 1, 65535, true},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(DateExists(c.day, c.month, c.year), c.exists) << Show(c.day, c.month, c.year);
  EXPECT_TRUE(IsLeapYear(static_cast<int16_t>(static_cast<uint16_t>(32900))));
}

}  // namespace
