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

// The number of pauses that take time (and so frames) the program makes with these keys:
// all of them, or (before the farewell) those before it draws its first circle; from a run
// in runner time.
int FramesOf(const std::string& keys, bool beforeTheFarewell) {
  RunResult run = RunScenario(keys);
  int frames = 0;
  for (const std::string& line : run.trace) {
    if (beforeTheFarewell && line.rfind("Circle ", 0) == 0) break;
    if (line.rfind("PauseMs ", 0) == 0 && line != "PauseMs 0") ++frames;
  }
  return frames;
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

std::string FramePath(const std::string& dir, int frame) {
  char name[32];
  std::snprintf(name, sizeof name, "/frames/p%04d.png", frame);
  return dir + name;
}

// Runs the runner in real time, writing the canvas at every pause, and sends it SIGINT once
// the frame of pause number `frame` has appeared, inside the animation that lasts up to the
// pause number `last`: the runner is stopped first, and the signal goes only while the
// frame of that last pause is still to come, so that it lands in the animation however
// slowly the runner runs. The result as RunProgram gives it; *inside* says whether it did.
RunResult RunAndInterrupt(const std::string& keys, int frame, int last, bool* inside) {
  RunResult result;
  result.dir = MakeTempDir();
  std::filesystem::copy(SourcePath("bgi"), result.dir + "/bgi",
                        std::filesystem::copy_options::recursive);
  WriteBytes(result.dir + "/urodziny.dat", Bytes{});
  std::string trace = result.dir + "/trace.txt", out = result.dir + "/.stdout";
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(result.dir.c_str()) != 0) _exit(127);
    if (freopen(out.c_str(), "w", stdout) == nullptr) _exit(127);
    execl(SOL_RUNNER, SOL_RUNNER, "--realtime", "--today", "2024-09-15", "--keys", keys.c_str(),
          "--trace", trace.c_str(), "--frames", (result.dir + "/frames").c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  *inside = false;
  int status = 0;
  bool ended = false;  // before it could be stopped
  EXPECT_TRUE(AwaitFrame(FramePath(result.dir, frame))) << "no frame " << frame;
  if (kill(pid, SIGSTOP) == 0 && waitpid(pid, &status, WUNTRACED) == pid) {
    ended = !WIFSTOPPED(status);
    *inside = !ended && !std::filesystem::exists(FramePath(result.dir, last));
    if (*inside) kill(pid, SIGINT);  // pending until the runner goes on
    kill(pid, SIGCONT);
  }
  if (!ended) waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  Bytes output = ReadBytes(out);
  result.output.assign(output.begin(), output.end());
  std::ifstream lines(trace);
  for (std::string line; std::getline(lines, line);) result.trace.push_back(line);
  return result;
}

// The intro's 320 frames (all that a run without keys has) come every 10 ms for 3.2 s: the
// SIGINT at its 100th.
TEST(BreakDuringIntro, ASigintInRealTimeWaitsForTheMenu) {
  bool inside = false;
  RunResult run = RunAndInterrupt("enter", 100, FramesOf("", false), &inside);  // the intro alone
  ASSERT_TRUE(inside) << "the intro was over before the SIGINT could be sent";
  ExpectEndedAtTheMenusFirstWait(run);
}

// The farewell draws about 900 circles, a pause (and a frame) each: the SIGINT after its
// 50th, before its last.
TEST(BreakDuringFarewell, ASigintInRealTimeIsNeverActedOn) {
  bool inside = false;
  RunResult run =
      RunAndInterrupt(kLeave, FramesOf(kLeave, true) + 50, FramesOf(kLeave, false), &inside);
  ASSERT_TRUE(inside) << "the farewell was over before the SIGINT could be sent";
  ExpectFarewellCompleted(run);
}

}  // namespace
