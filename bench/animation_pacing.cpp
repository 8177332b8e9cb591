// Pacing of the two animations on the headless device in real time (the runner's
// --realtime), 640 x 480: the wall time of PlayIntro and PlayFarewell against the sum of
// their pauses (3200 ms and 896 ms), beside two baselines from the same run: the same
// pauses with no drawing, and the drawing with no waiting.
//
// Counters: ratio = wall time / sum of the pauses (bounds: intro 1.03, farewell 1.05);
// ms = wall time of one animation.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "app/activities.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/machine.h"
#include "platform/pause_clock.h"
#include "screen/animation.h"
#include "screen/screen.h"

namespace {

constexpr double kIntroPausesMs = 3200;    // 320 frames of 10 ms
constexpr double kFarewellPausesMs = 896;  // 896 circles of 1 ms

bool graphOpen = false;
int deviceMode = -1;  // 1: pauses really wait, 0: on the device's own clock

// The device in real time or not, and graphics opened once as at start-up.
void StartUp(bool realtime) {
  if (deviceMode != static_cast<int>(realtime)) {
    deviceMode = static_cast<int>(realtime);
    HeadlessSettings settings;
    settings.realtime = realtime;
    std::string error;
    if (!HeadlessStart(settings, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::abort();
    }
  }
  if (graphOpen) return;
  graphOpen = true;
  if (chdir(SOL_SOURCE_DIR) != 0) std::abort();  // bgi/ is found from here
  OpenScreen();
}

// Runs body once an iteration with manual timing on the monotonic clock; reports the
// wall time and its ratio to the pauses.
template <typename Body>
void Timed(benchmark::State& state, double pausesMs, Body body) {
  double totalMs = 0;
  for (auto _ : state) {
    SetColor(kBlue);
    ClearDevice();
    // Far enough from the last pause that the first one is measured from now, as after a key wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    int64_t start = ClockNs();
    body();
    double ms = static_cast<double>(ClockNs() - start) / 1e6;
    state.SetIterationTime(ms / 1e3);
    totalMs += ms;
  }
  double meanMs = totalMs / static_cast<double>(state.iterations());
  state.counters["ms"] = meanMs;
  state.counters["ratio"] = meanMs / pausesMs;
}

void IntroRealtime(benchmark::State& state) {
  StartUp(true);
  Timed(state, kIntroPausesMs, [] { PlayIntro(); });
}

void IntroPausesOnly(benchmark::State& state) {
  StartUp(true);
  Timed(state, kIntroPausesMs, [] {
    for (int i = 0; i < 320; ++i) PauseMs(10);
  });
}

void IntroDrawingOnly(benchmark::State& state) {
  StartUp(false);
  Timed(state, kIntroPausesMs, [] { PlayIntro(); });
}

void FarewellRealtime(benchmark::State& state) {
  StartUp(true);
  Timed(state, kFarewellPausesMs, [] { PlayFarewell(); });
}

void FarewellPausesOnly(benchmark::State& state) {
  StartUp(true);
  Timed(state, kFarewellPausesMs, [] {
    for (int i = 0; i < 896; ++i) PauseMs(1);
  });
}

void FarewellDrawingOnly(benchmark::State& state) {
  StartUp(false);
  Timed(state, kFarewellPausesMs, [] { PlayFarewell(); });
}

}  // namespace

BENCHMARK(IntroRealtime)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5);
BENCHMARK(IntroPausesOnly)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK(IntroDrawingOnly)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(FarewellRealtime)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(9);
BENCHMARK(FarewellPausesOnly)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5);
BENCHMARK(FarewellDrawingOnly)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
