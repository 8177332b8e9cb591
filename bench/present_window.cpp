// The window device under Xvfb: the cost of presenting one frame, and PauseMs in real
// time with the canvas changing before every pause (as in the animations), where the
// pauses also present 60 times a second.
//
// Present/N: one DevicePresent with a changed canvas, in a window of its own on a screen of
// 640 x 480 (scale 1), 1280 x 960 (scale 2) or 1024 x 768 (the sharp picture at 1.6 times),
// each in a child process, since a process opens one window.
// Counters: present_ms = wall time of one present (bound 2 ms), budget_ratio = present_ms /
// 2 ms; ratio = wall time / sum of the pauses. The pauses' screen is 640x480 (scale 1);
// SOL_BENCH_SCREEN=1280x960 gives scale 2.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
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

void OpenGraphics() {
  if (chdir(SOL_SOURCE_DIR) != 0) std::abort();  // bgi/ is found from here
  int16_t driver = Detect, mode = 0;
  InitGraph(&driver, &mode, MakeText("bgi"));
  if (!GraphOpen()) std::abort();
  SetBkColor(kWhite);
  SetColor(kBlue);
  ClearDevice();
}

void OpenWindow() {
  if (xvfb != 0) return;
  const char* screen = std::getenv("SOL_BENCH_SCREEN");
  xvfb = StartXvfb(screen != nullptr ? screen : "640x480");
  std::atexit([] { StopXvfb(xvfb); });
  OpenGraphics();
}

// Changes the canvas a little, so that every present has something new to show.
void Draw(int i) {
  SetColor(static_cast<int16_t>(i % 15 + 1));
  Line(0, static_cast<int16_t>(i % 480), 639, static_cast<int16_t>(479 - i % 480));
}

// A child with a window on a screen of the given size: for each byte it reads it draws,
// presents, and writes back how long the present took (int64_t nanoseconds).
struct Presenter {
  pid_t pid;
  int orders, times;
};

Presenter StartPresenter(const std::string& screen) {
  int down[2], up[2];
  if (pipe(down) != 0 || pipe(up) != 0) std::abort();
  pid_t pid = fork();
  if (pid == 0) {
    close(down[1]);
    close(up[0]);
    pid_t server = StartXvfb(screen);
    OpenGraphics();
    char order = 0;
    for (int i = 0; read(down[0], &order, 1) == 1; ++i) {
      Draw(i);
      int64_t start = ClockNs();
      DevicePresent({FramePixels(), FrameWidth(), FrameHeight()});
      int64_t ns = ClockNs() - start;
      if (write(up[1], &ns, sizeof ns) != sizeof ns) break;
    }
    StopXvfb(server);
    _exit(0);
  }
  close(down[0]);
  close(up[1]);
  return {pid, down[1], up[0]};
}

void Present(benchmark::State& state) {
  static const char* const kScreens[] = {"640x480", "1280x960", "1024x768"};
  Presenter child = StartPresenter(kScreens[state.range(0)]);
  double total = 0;
  for (auto _ : state) {
    char order = 'p';
    int64_t ns = 0;
    if (write(child.orders, &order, 1) != 1 || read(child.times, &ns, sizeof ns) != sizeof ns) {
      state.SkipWithError("the presenting child is gone");
      break;
    }
    state.SetIterationTime(static_cast<double>(ns) / 1e9);
    total += static_cast<double>(ns);
  }
  close(child.orders);
  close(child.times);
  waitpid(child.pid, nullptr, 0);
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

BENCHMARK(Present)
    ->ArgName("screen")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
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
