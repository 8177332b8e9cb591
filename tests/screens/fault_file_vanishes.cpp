// Fault: the data file removed, or replaced by a folder, while the program runs: between
// screens, during the editor's saving notice, and while the list browser holds it open.
// The runner runs in real time with a pause in its key script at the chosen key wait; the
// test sees that wait begin by its shot (shots are written as each key wait begins) and
// changes the file then; for the saving notice it watches for the frame written as that
// pause begins. The browser goes
// on with the file it holds open; the next screen that opens the file by its name ends the
// program with the right report. The original file, moved aside, must be untouched, and
// nothing may be created in its place.
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "tests/screens/fault_run.h"

namespace {

namespace fs = std::filesystem;

enum class Change { kRemoved, kFolder };

struct VanishCase {
  const char* name;
  const char* before;    // keys from the main menu to the wait where the file goes
  int waitNumber;        // that key wait, counted from 1 (its shot's number); 0: the saving notice
  const char* after;     // keys from there on
  Change change;
  int status;
  const char* location;  // where the report says the failing open is
};

static constexpr VanishCase kVanishCases[] = {
    // name                        before                                                    wait  after                                        change            status  location
    {"RemovedBetweenScreens",      "enter esc",                                              3,    "enter",                                     Change::kRemoved, 2,      "0A47:0136"},
    {"FolderBetweenScreens",       "enter esc",                                              3,    "enter",                                     Change::kFolder,  5,      "0A47:0136"},
    {"RemovedWhileBrowsing",       "down enter down enter",                                  5,    "down down down down down down down down down down down down down down down down down down down down down down enter",
                                                                                                                                                 Change::kRemoved, 2,      "0C02:0021"},
    {"FolderWhileBrowsingToDelete","down enter down down enter",                             6,    "down enter",                                Change::kFolder,  5,      "0C02:013D"},
    {"RemovedInTheEditor",         "down enter enter down down down down down down",         10,   "enter",                                     Change::kRemoved, 2,      "0C02:00D1"},
    {"FolderInTheEditor",          "down enter down enter enter down down down down down down", 12, "enter",                                    Change::kFolder,  5,      "0C02:0079"},
    {"RemovedDuringSavingNotice",  "down enter enter down down down down down down enter",   0,    "",                                          Change::kRemoved, 2,      "0C02:00D1"},
};

constexpr int kHoldMs = 1500;  // the pause in the script while the test changes the file

Bytes People(int count) {
  Bytes file;
  for (int i = 1; i <= count; ++i) {
    Bytes one = RecordBytes("Imie" + std::to_string(i), "Nazw" + std::to_string(i), "", 1, 1, 1980);
    file.insert(file.end(), one.begin(), one.end());
  }
  return file;
}

// The frame the runner writes as the editor's 400 ms saving pause begins, for these keys:
// the pauses that take time, counted through a run that does not wait.
std::string SavingNoticeFrame(const std::string& keys) {
  FaultOutcome dry = RunWithFault({FaultDir(People(30)), {"--keys", keys, "--today", "2024-09-15"}});
  int pauses = 0;
  for (const std::string& line : dry.trace) {
    if (line.compare(0, 8, "PauseMs ") != 0 || line == "PauseMs 0") continue;
    ++pauses;
    if (line == "PauseMs 400") {
      char name[32];
      std::snprintf(name, sizeof name, "/frames/p%04d.png", pauses);
      return name;
    }
  }
  ADD_FAILURE() << "no saving pause for keys " << keys;
  return "/frames/none";
}

// Cases print as their names in test listings.
void PrintTo(const VanishCase& c, std::ostream* out) { *out << c.name; }

class FileVanishes : public ::testing::TestWithParam<VanishCase> {};

TEST_P(FileVanishes, NextOpenReportsItAndNothingIsLost) {
  const VanishCase& c = GetParam();
  const Bytes start = People(30);
  const std::string dir = FaultDir(start);
  const std::string data = dir + "/urodziny.dat";
  const std::string aside = dir + "/urodziny.bak";
  const bool atNotice = c.waitNumber == 0;
  const std::string keys = atNotice ? std::string(c.before) + " esc"
                                    : std::string(c.before) + " wait:" + std::to_string(kHoldMs) + " " + c.after + " esc";
  char shot[32];
  std::snprintf(shot, sizeof shot, "/shots/%04d.png", c.waitNumber);
  const std::string trigger = dir + (atNotice ? SavingNoticeFrame(keys) : std::string(shot));
  const int windowMs = atNotice ? 400 : kHoldMs;  // how long the program holds still there

  bool changedInTime = false;
  FaultRun run{dir, {"--realtime", "--keys", keys, "--shots", dir + "/shots", "--today", "2024-09-15"}};
  if (atNotice) run.options.insert(run.options.end(), {"--frames", dir + "/frames"});
  FaultOutcome outcome = RunWithFault(run, [&](pid_t) {
    if (!AwaitFile(trigger, 60)) return;
    auto seen = std::chrono::steady_clock::now();
    fs::rename(data, aside);
    if (c.change == Change::kFolder) fs::create_directory(data);
    changedInTime = std::chrono::steady_clock::now() - seen < std::chrono::milliseconds(windowMs / 2);
  });

  ASSERT_TRUE(changedInTime) << "the key wait never came, or the file was changed too late";
  EXPECT_EQ(outcome.errors, "");
  EXPECT_EQ(outcome.status, c.status);
  EXPECT_EQ(outcome.output, Report(c.status, c.location));
  ASSERT_FALSE(outcome.trace.empty());
  EXPECT_EQ(outcome.trace.back(), "Exit " + std::to_string(c.status));
  EXPECT_EQ(ReadBytes(aside), start) << "the file moved aside was changed";
  if (c.change == Change::kRemoved) {
    EXPECT_FALSE(fs::exists(data)) << "a data file was created";
  } else {
    EXPECT_TRUE(fs::is_directory(data) && fs::is_empty(data)) << "the folder was changed";
  }
}

INSTANTIATE_TEST_SUITE_P(Fault, FileVanishes, ::testing::ValuesIn(kVanishCases),
                         [](const ::testing::TestParamInfo<VanishCase>& param) { return std::string(param.param.name); });

}  // namespace
