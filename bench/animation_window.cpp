// The window program's two animations under Xvfb, at scale 1 (a 640 x 480 screen), 2
// (1280 x 960) and as the sharp 1024 x 768 of a 1366 x 768 screen: how long they take
// against the sum of their pauses, and how many frames reach the screen a second.
//
// The program runs unchanged; tests/window/animation_presents.c, built here and loaded
// with LD_PRELOAD, logs the time of every present, every key event the program takes and
// its end. One iteration: the intro, a pause at the menu, ↓ ↓ ↓ ↓ Enter, the farewell.
//   intro:    from the window's first present to the menu's present before the first key;
//   farewell: from the Enter, less the menu's 20 ms tone, to the end.
// Counters: intro_ratio (bound 1.03 x 3200 ms), intro_fps (bound 30), intro_gap_ms (the
// longest time between two presents), farewell_ratio (bound 1.05 x 896 ms), farewell_fps
// from the farewell's start to its last present, farewell_fps_whole over the whole
// farewell (bound 59 to 61: the pauses present every 1/60 s), status (0 expected).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/xvfb.h"

namespace {

namespace fs = std::filesystem;

constexpr double kIntroPausesMs = 3200;
constexpr double kFarewellPausesMs = 896;
constexpr double kMenuToneMs = 20;

struct Log {
  std::vector<double> presents, keys;  // milliseconds on the wall clock
  double quit = 0;
};

Log ReadLog(const std::string& path) {
  Log log;
  std::ifstream file(path);
  for (std::string line; std::getline(file, line);) {
    std::istringstream fields(line);
    std::string what;
    long long ns = 0;
    fields >> what >> ns;
    double ms = static_cast<double>(ns) / 1e6;
    if (what == "present") log.presents.push_back(ms);
    if (what == "key") log.keys.push_back(ms);
    if (what == "quit") log.quit = ms;
  }
  return log;
}

// A folder with bgi/, an empty data file and the logger built from its source.
std::string Prepare() {
  std::string dir = (fs::temp_directory_path() / "sol-animation-XXXXXX").string();
  if (mkdtemp(dir.data()) == nullptr) std::abort();
  fs::copy(std::string(SOL_SOURCE_DIR) + "/bgi", dir + "/bgi", fs::copy_options::recursive);
  std::ofstream(dir + "/urodziny.dat").close();
  std::string build = "cc -shared -fPIC -O2 $(pkg-config --cflags sdl2) '" SOL_SOURCE_DIR
                      "/tests/window/animation_presents.c' -o '" +
                      dir + "/presents.so' -ldl";
  if (std::system(build.c_str()) != 0) std::abort();
  return dir;
}

int RunOnce(const std::string& dir, const std::string& logPath) {
  fs::remove(logPath);
  pid_t program = fork();
  if (program == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    if (std::freopen("/dev/null", "w", stdout) == nullptr ||
        std::freopen("/dev/null", "w", stderr) == nullptr)
      _exit(127);
    setenv("ANIMATION_PRESENTS_LOG", logPath.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("LD_PRELOAD", (dir + "/presents.so").c_str(), 1);
    execl(SOL_WINDOW, SOL_WINDOW, static_cast<char*>(nullptr));
    _exit(127);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(4500));  // the intro, then the menu idle
  if (std::system("xdotool key --delay 150 Down Down Down Down Return") != 0) std::abort();
  int status = 0;
  waitpid(program, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void AnimationsInTheWindow(benchmark::State& state) {
  int width = static_cast<int>(state.range(0));
  pid_t xvfb = StartXvfb(std::to_string(width) + "x" +
                         (width == 1366 ? "768" : std::to_string(width * 3 / 4)));
  std::string dir = Prepare();
  std::string logPath = dir + "/presents.log";
  for (auto _ : state) {
    int status = RunOnce(dir, logPath);
    Log log = ReadLog(logPath);
    if (log.presents.empty() || log.keys.empty() || log.quit == 0) {
      state.SkipWithError("the log is incomplete");
      break;
    }
    double start = log.presents.front(), firstKey = log.keys.front();
    double menu = start, gap = 0;
    int introPresents = 0;
    for (size_t i = 1; i < log.presents.size() && log.presents[i] < firstKey; ++i) {
      menu = log.presents[i];
      gap = std::max(gap, log.presents[i] - log.presents[i - 1]);
      ++introPresents;
    }
    double introMs = menu - start;
    double enter = log.keys.back(), farewellStart = enter + kMenuToneMs;
    double lastPresent = farewellStart;
    int farewellPresents = 0;
    for (double at : log.presents)
      if (at >= farewellStart && at < log.quit) {
        ++farewellPresents;
        lastPresent = at;
      }
    double farewellMs = log.quit - farewellStart;
    state.SetIterationTime((introMs + farewellMs) / 1e3);
    state.counters["intro_ms"] = introMs;
    state.counters["intro_ratio"] = introMs / kIntroPausesMs;
    state.counters["intro_fps"] = introPresents * 1e3 / introMs;
    state.counters["intro_gap_ms"] = gap;
    state.counters["farewell_ms"] = farewellMs;
    state.counters["farewell_ratio"] = farewellMs / kFarewellPausesMs;
    state.counters["farewell_fps"] = farewellPresents * 1e3 / (lastPresent - farewellStart);
    state.counters["farewell_fps_whole"] = farewellPresents * 1e3 / farewellMs;
    state.counters["status"] = status;
  }
  fs::remove_all(dir);
  StopXvfb(xvfb);
}

BENCHMARK(AnimationsInTheWindow)
    ->ArgName("screen_width")
    ->Arg(640)
    ->Arg(1280)
    ->Arg(1366)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);

}  // namespace

BENCHMARK_MAIN();
