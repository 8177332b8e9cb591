// The window program's start under Xvfb: from the fork to its first presented frame,
// against a minimal SDL program that opens a 640 x 480 window and presents one frame
// (tests/window/minimal_window.c), in the same run, the three started in turn.
//
// tests/window/animation_presents.c, loaded into all three with LD_PRELOAD, logs the time
// of each present. The program runs once with the audio this machine has (none in CI: SDL
// tries its drivers and fails) and once with SDL's dummy audio driver.
// Counters: baseline_ms, no_audio_ms, dummy_audio_ms (medians of the runs),
// no_audio_ratio and dummy_audio_ratio (bound 1.15 each).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/xvfb.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRuns = 15;

int64_t RealtimeNs() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);  // the logger's clock
  return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

// A folder with bgi/, an empty data file, the logger and the baseline built from their sources.
std::string Prepare() {
  std::string dir = (fs::temp_directory_path() / "sol-start-XXXXXX").string();
  if (mkdtemp(dir.data()) == nullptr) std::abort();
  fs::copy(std::string(SOL_SOURCE_DIR) + "/bgi", dir + "/bgi", fs::copy_options::recursive);
  std::ofstream(dir + "/urodziny.dat").close();
  std::string build = "cc -shared -fPIC -O2 $(pkg-config --cflags sdl2) '" SOL_SOURCE_DIR
                      "/tests/window/animation_presents.c' -o '" +
                      dir +
                      "/presents.so' -ldl && "
                      "cc -O2 '" SOL_SOURCE_DIR "/tests/window/minimal_window.c' -o '" +
                      dir + "/minimal' $(pkg-config --cflags --libs sdl2)";
  if (std::system(build.c_str()) != 0) std::abort();
  return dir;
}

// The first "present" time in the log, or 0 while there is none.
int64_t FirstPresent(const std::string& path) {
  std::ifstream file(path);
  for (std::string line; std::getline(file, line);)
    if (line.rfind("present ", 0) == 0) return std::stoll(line.substr(8));
  return 0;
}

// Starts the program, waits for its first present and ends it; milliseconds from the fork.
double TimeToFirstFrame(const std::string& dir, const std::string& program, const char* audio) {
  std::string log = dir + "/presents.log";
  fs::remove(log);
  int64_t start = RealtimeNs();
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    if (std::freopen("/dev/null", "w", stdout) == nullptr ||
        std::freopen("/dev/null", "w", stderr) == nullptr)
      _exit(127);
    setenv("ANIMATION_PRESENTS_LOG", log.c_str(), 1);
    setenv("LD_PRELOAD", (dir + "/presents.so").c_str(), 1);
    if (audio != nullptr)
      setenv("SDL_AUDIODRIVER", audio, 1);
    else
      unsetenv("SDL_AUDIODRIVER");
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int64_t first = 0;
  for (int i = 0; i < 10000 && first == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::microseconds(500));
    first = FirstPresent(log);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  if (first == 0) std::abort();
  return static_cast<double>(first - start) / 1e6;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void StartToFirstFrame(benchmark::State& state) {
  pid_t xvfb = StartXvfb("640x480");
  std::string dir = Prepare();
  for (auto _ : state) {
    std::vector<double> baseline, noAudio, dummyAudio;
    for (int i = 0; i < kRuns; ++i) {
      baseline.push_back(TimeToFirstFrame(dir, dir + "/minimal", nullptr));
      noAudio.push_back(TimeToFirstFrame(dir, SOL_WINDOW, nullptr));
      dummyAudio.push_back(TimeToFirstFrame(dir, SOL_WINDOW, "dummy"));
    }
    double base = Median(baseline);
    state.SetIterationTime(base / 1e3);
    state.counters["baseline_ms"] = base;
    state.counters["no_audio_ms"] = Median(noAudio);
    state.counters["dummy_audio_ms"] = Median(dummyAudio);
    state.counters["no_audio_ratio"] = Median(noAudio) / base;
    state.counters["dummy_audio_ratio"] = Median(dummyAudio) / base;
  }
  fs::remove_all(dir);
  StopXvfb(xvfb);
}

BENCHMARK(StartToFirstFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);

}  // namespace

BENCHMARK_MAIN();
