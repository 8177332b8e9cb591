// The window device under Xvfb: the cost of presenting one frame, and PauseMs in real
// time with the canvas changing before every pause (as in the animations), where the
// pauses also present about every 16 ms.
//
// Counters: present_ms = wall time of one DevicePresent with a changed canvas (bound 2 ms),
// budget_ratio = present_ms / 2 ms; ratio = wall time / sum of the pauses; presents_per_s.
// The virtual screen is 640x480 (scale 1); SOL_BENCH_SCREEN=1280x960 gives scale 2.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "bench/xvfb.h"
#include "platform/device.h"
#include "platform/graph.h"
#include "platform/machine.h"
#include "platform/pause_clock.h"
#include "screen/screen.h"

namespace {

pid_t xvfb = 0;

void OpenWindow() {
  if (xvfb != 0) return;
  const char* screen = std::getenv("SOL_BENCH_SCREEN");
  xvfb = StartXvfb(screen != nullptr ? screen : "640x480");
  std::atexit([] { StopXvfb(xvfb); });
  if (chdir(SOL_SOURCE_DIR) != 0) std::abort();  // bgi/ is found from here
  int16_t driver = Detect, mode = 0;
  InitGraph(&driver, &mode, MakeText("bgi"));
  if (!GraphOpen()) std::abort();
  SetBkColor(kWhite);
  SetColor(kBlue);
  ClearDevice();
}

// Changes the canvas a little, so that every present has something new to show.
void Draw(int i) {
  SetColor(static_cast<int16_t>(i % 15 + 1));
  Line(0, static_cast<int16_t>(i % 480), 639, static_cast<int16_t>(479 - i % 480));
}

void Present(benchmark::State& state) {
  OpenWindow();
  int i = 0;
  double total = 0;
  for (auto _ : state) {
    Draw(i++);
    int64_t start = ClockNs();
    DevicePresent({FramePixels(), FrameWidth(), FrameHeight()});
    double ns = static_cast<double>(ClockNs() - start);
    state.SetIterationTime(ns / 1e9);
    total += ns;
  }
  double ms = total / 1e6 / static_cast<double>(state.iterations());
  state.counters["present_ms"] = ms;
  state.counters["budget_ratio"] = ms / 2.0;
}

// Frames as the animations make them: draw, then pause.
void AnimatedPauses(benchmark::State& state) {
  OpenWindow();
  int count = static_cast<int>(state.range(0));
  uint16_t ms = static_cast<uint16_t>(state.range(1));
  for (auto _ : state) {
    int64_t start = ClockNs();
    for (int i = 0; i < count; ++i) {
      Draw(i);
      PauseMs(ms);
    }
    int64_t wall = ClockNs() - start;
    state.SetIterationTime(static_cast<double>(wall) / 1e9);
    state.counters["ratio"] = static_cast<double>(wall) / (static_cast<double>(count) * ms * 1e6);
  }
}

BENCHMARK(Present)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(AnimatedPauses)
    ->Args({1000, 1})
    ->Args({300, 10})
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
