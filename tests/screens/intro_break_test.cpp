// Ctrl+Break during the two animations: during the intro it ends the program at the menu's
// first key wait with status 255; during the farewell it is never acted on. Both by the
// runner's clock (--break-at-ms) and by a real SIGINT in real time.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/screens/intro_run.h"
#include "tests/support/support.h"

namespace {

constexpr const char* kLeave = "down down down down enter";

int CountPrefix(const std::vector<std::string>& trace, const std::string& prefix) {
  return static_cast<int>(LinesStartingWith(trace, prefix).size());
}

// The run ended at the menu's first key wait: the whole intro, the whole menu, no key read.
void ExpectEndedAtTheMenusFirstWait(const RunResult& run) {
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.output, "^C\n");
  EXPECT_EQ(CountPrefix(run.trace, "PauseMs 10"), 320);
  EXPECT_GE(FindLine(run.trace, "OutTextXY 239 395 \"Wyjscie\""), 0);
  EXPECT_EQ(CountPrefix(run.trace, "WaitKey "), 0);
  ASSERT_FALSE(run.trace.empty());
  EXPECT_EQ(run.trace.back(), "Exit 255");
}

// The farewell ran to its end and the program left with status 0.
void ExpectFarewellCompleted(const RunResult& run) {
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(CountPrefix(run.trace, "Circle "), 896);
  ASSERT_FALSE(run.trace.empty());
  EXPECT_EQ(run.trace.back(), "Exit 0");
}

// On the runner's clock the intro takes 0 to 3200 ms; the menu's nine characters
// (four ↓ and Enter) sound 20 ms each, so the farewell takes 3380 to 4276 ms.
TEST(BreakDuringIntro, EndsAtTheMenusFirstKeyWaitWith255) {
  for (const char* at : {"0", "5", "1600", "3199"}) {
    SCOPED_TRACE(std::string("break at ") + at + " ms");
    // The Enter queued behind it is never read.
    RunResult run = RunScenario("enter", "", {"--break-at-ms", at});
    ExpectEndedAtTheMenusFirstWait(run);
  }
}

TEST(BreakDuringFarewell, IsNeverActedOn) {
  for (const char* at : {"3381", "3800", "4275"}) {
    SCOPED_TRACE(std::string("break at ") + at + " ms");
    RunResult run = RunScenario(kLeave, "", {"--break-at-ms", at});
    ExpectFarewellCompleted(run);
  }
}

// The number of pauses the program makes with these keys before it draws its first circle:
// the intro's and the menu's, from a run in runner time.
int PausesBeforeTheFarewell(const std::string& keys) {
  RunResult run = RunScenario(keys);
  int pauses = 0;
  for (const std::string& line : run.trace) {
    if (line.rfind("Circle ", 0) == 0) break;
    if (line.rfind("PauseMs ", 0) == 0) ++pauses;
  }
  return pauses;
}

// Waits until path exists, for at most 60 s (a loaded machine starts slowly); false if never.
bool AwaitFrame(const std::string& path) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!std::filesystem::exists(path)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Runs the runner in real time, writing the canvas at every pause, and sends it SIGINT
// `delay` after the frame of pause number `frame` appeared, so that the start of the process,
// however slow, is not part of the timing; the result as RunProgram gives it.
RunResult RunAndInterrupt(const std::string& keys, int frame, std::chrono::milliseconds delay) {
  RunResult result;
  result.dir = MakeTempDir();
  std::filesystem::copy(SourcePath("bgi"), result.dir + "/bgi", std::filesystem::copy_options::recursive);
  WriteBytes(result.dir + "/urodziny.dat", Bytes{});
  std::string trace = result.dir + "/trace.txt", out = result.dir + "/.stdout";
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(result.dir.c_str()) != 0) _exit(127);
    if (freopen(out.c_str(), "w", stdout) == nullptr) _exit(127);
    execl(SOL_RUNNER, SOL_RUNNER, "--realtime", "--today", "2024-09-15", "--keys", keys.c_str(),
          "--trace", trace.c_str(), "--frames", (result.dir + "/frames").c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  char name[32];
  std::snprintf(name, sizeof name, "/frames/p%04d.png", frame);
  EXPECT_TRUE(AwaitFrame(result.dir + name)) << "no frame " << frame;
  std::this_thread::sleep_for(delay);
  kill(pid, SIGINT);
  int status = 0;
  waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  Bytes output = ReadBytes(out);
  result.output.assign(output.begin(), output.end());
  std::ifstream lines(trace);
  for (std::string line; std::getline(lines, line);) result.trace.push_back(line);
  return result;
}

// The intro's frames come every 10 ms for 3.2 s: a second after its first, the SIGINT lands
// well inside it.
TEST(BreakDuringIntro, ASigintInRealTimeWaitsForTheMenu) {
  ExpectEndedAtTheMenusFirstWait(RunAndInterrupt("enter", 1, std::chrono::milliseconds(1000)));
}

// The farewell draws about 900 circles, a pause (and a frame) each: after its 50th, the
// SIGINT lands inside it.
TEST(BreakDuringFarewell, ASigintInRealTimeIsNeverActedOn) {
  ExpectFarewellCompleted(RunAndInterrupt(kLeave, PausesBeforeTheFarewell(kLeave) + 50, std::chrono::milliseconds(0)));
}

}  // namespace
