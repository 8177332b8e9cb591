// The runner's options: the date it gives the program, and the usage errors (status 64,
// a message on standard error, the program never started).
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/support.h"

namespace {

// The weekday of a date, 0 = Sunday, by the standard library's calendar.
unsigned WeekdayOf(int year, unsigned month, unsigned day) {
  return std::chrono::weekday(std::chrono::sys_days(std::chrono::year(year) / month / day))
      .c_encoding();
}

// Enter opens the month view, which asks for today's date.
TEST(RunnerToday, TheProgramGetsTheDateWithItsWeekday) {
  struct Case {
    const char* today;
    int year;
    unsigned month, day;
  };
  for (Case c : {Case{"1980-01-01", 1980, 1, 1}, Case{"2000-02-29", 2000, 2, 29},
                 Case{"2024-09-15", 2024, 9, 15}, Case{"2099-12-31", 2099, 12, 31}}) {
    SCOPED_TRACE(c.today);
    RunResult run = RunProgram({.keys = "enter", .today = c.today, .dataFile = Bytes{}});
    EXPECT_EQ(run.status, 250);
    std::string expected = "TodayDate " + std::to_string(c.year) + " " + std::to_string(c.month) +
                           " " + std::to_string(c.day) + " " +
                           std::to_string(WeekdayOf(c.year, c.month, c.day));
    EXPECT_EQ(LinesStartingWith(run.trace, "TodayDate "), std::vector<std::string>{expected});
  }
}

// The local date now, as the trace gives it.
std::string TodayLine() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return "TodayDate " + std::to_string(local.tm_year + 1900) + " " +
         std::to_string(local.tm_mon + 1) + " " + std::to_string(local.tm_mday) + " " +
         std::to_string(local.tm_wday);
}

// The date before the run or after it: a run across midnight may give either.
TEST(RunnerToday, WithoutTheOptionTheSystemsLocalDateIsGiven) {
  std::string before = TodayLine();
  RunResult run = RunProgram({.keys = "enter", .today = "", .dataFile = Bytes{}});
  std::string after = TodayLine();
  std::vector<std::string> lines = LinesStartingWith(run.trace, "TodayDate ");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0] == before || lines[0] == after)
      << lines[0] << ", not " << before << " or " << after;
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

// A runner file that cannot be written ends the runner with 64 and names it, after the
// program has run, whatever the program's own status would have been.
TEST(RunnerUsage, OutputFilesThatCannotBeWrittenEndWith64) {
  struct Case {
    const char* name;
    std::vector<std::string> options;  // DIR in a value stands for the run's folder
    const char* named;                 // what the message names
  };
  const Case kCases[] = {
      {"trace on a full device", {"--trace", "/dev/full"}, "cannot write /dev/full"},
      {"audio on a full device", {"--audio", "/dev/full"}, "cannot write /dev/full"},
      {"a shot where a folder stands", {"--shots", "DIR/shots"}, "cannot write DIR/shots/0001.png"},
      {"the exit shot where a folder stands",
       {"--shots", "DIR/late"},
       "cannot write DIR/late/exit.png"},
      {"a frame where a folder stands",
       {"--frames", "DIR/frames"},
       "cannot write DIR/frames/p0001.png"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string dir = MakeTempDir();
    std::filesystem::copy(SourcePath("bgi"), dir + "/bgi",
                          std::filesystem::copy_options::recursive);
    WriteBytes(dir + "/urodziny.dat", {});
    std::filesystem::create_directories(dir + "/shots/0001.png");
    std::filesystem::create_directories(dir + "/late/exit.png");
    std::filesystem::create_directories(dir + "/frames/p0001.png");
    auto inDir = [&dir](std::string text) {
      size_t at = text.find("DIR");
      return at == std::string::npos ? text : text.replace(at, 3, dir);
    };
    // "Wyjscie": the program ends with 0 of its own, after the farewell's pauses.
    std::vector<std::string> argv = {SOL_RUNNER, "--today", "2024-09-15", "--keys",
                                     "down down down down enter"};
    for (const std::string& option : c.options) argv.push_back(inDir(option));
    std::string output, errors;
    EXPECT_EQ(RunCommand(argv, dir, &output, &errors), 64);
    EXPECT_NE(errors.find("solberiantus-headless: " + inDir(c.named)), std::string::npos) << errors;
  }
}

}  // namespace
