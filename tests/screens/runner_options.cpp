// The runner's options: the date it gives the program, and the usage errors (status 64,
// a message on standard error, the program never started).
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <string>
#include <vector>

#include "tests/support/support.h"

namespace {

// The weekday of a date, 0 = Sunday, by the standard library's calendar.
unsigned WeekdayOf(int year, unsigned month, unsigned day) {
  return std::chrono::weekday(std::chrono::sys_days(std::chrono::year(year) / month / day)).c_encoding();
}

// Enter opens the month view, which asks for today's date.
TEST(RunnerToday, TheProgramGetsTheDateWithItsWeekday) {
  struct Case {
    const char* today;
    int year;
    unsigned month, day;
  };
  for (Case c : {Case{"1980-01-01", 1980, 1, 1}, Case{"2000-02-29", 2000, 2, 29}, Case{"2024-09-15", 2024, 9, 15},
                 Case{"2099-12-31", 2099, 12, 31}}) {
    SCOPED_TRACE(c.today);
    RunResult run = RunProgram({.keys = "enter", .today = c.today, .dataFile = Bytes{}});
    EXPECT_EQ(run.status, 250);
    std::string expected = "TodayDate " + std::to_string(c.year) + " " + std::to_string(c.month) + " " +
                           std::to_string(c.day) + " " + std::to_string(WeekdayOf(c.year, c.month, c.day));
    EXPECT_EQ(LinesStartingWith(run.trace, "TodayDate "), std::vector<std::string>{expected});
  }
}

TEST(RunnerToday, WithoutTheOptionTheSystemsLocalDateIsGiven) {
  RunResult run = RunProgram({.keys = "enter", .today = "", .dataFile = Bytes{}});
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::string expected = "TodayDate " + std::to_string(local.tm_year + 1900) + " " + std::to_string(local.tm_mon + 1) +
                         " " + std::to_string(local.tm_mday) + " " + std::to_string(local.tm_wday);
  EXPECT_EQ(LinesStartingWith(run.trace, "TodayDate "), std::vector<std::string>{expected});
}

TEST(RunnerUsage, BadOptionsEndTheRunnerWith64BeforeTheProgramStarts) {
  const std::vector<std::vector<std::string>> kBad = {
      {"--bogus"},
      {"stray"},
      {"--keys"},
      {"--keys", "enter sideways"},
      {"--keys-file", "/nonexistent/keys"},
      {"--today", "2023-02-29"},
      {"--today", "2024-13-01"},
      {"--today", "24-01-01"},
      {"--today", "2024-1-1x"},
      {"--canvas", "640"},
      {"--canvas", "0x480"},
      {"--canvas", "640x480x8"},
      {"--canvas", "5000x480"},
      {"--break-at-ms", "soon"},
      {"--trace", "/nonexistent/trace.txt"},
      {"--audio", "/nonexistent/a.wav"},
      {"--shots", "/nonexistent/deeper/shots"},
  };
  std::string dir = MakeTempDir();
  for (const std::vector<std::string>& options : kBad) {
    SCOPED_TRACE(options[0] + (options.size() > 1 ? " " + options[1] : ""));
    std::vector<std::string> argv = {SOL_RUNNER, "--trace", dir + "/trace.txt"};
    argv.insert(argv.end(), options.begin(), options.end());
    std::string output, errors;
    EXPECT_EQ(RunCommand(argv, dir, &output, &errors), 64);
    EXPECT_EQ(output, "");
    EXPECT_NE(errors.find("solberiantus-headless: "), std::string::npos) << errors;
    EXPECT_TRUE(!FileExists(dir + "/trace.txt") || ReadBytes(dir + "/trace.txt").empty());
  }
}

}  // namespace
