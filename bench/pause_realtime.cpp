// PauseMs in real time on the headless device (the runner's --realtime): 1000 pauses of
// 1 ms and 300 of 10 ms, against the sum of their lengths, beside a baseline from the
// same run: the same pauses as plain sleeps of their length from the moment each begins.
//
// Counters: ratio = wall time / sum of the pauses (bounds: 1.03 for 1 ms, 1.01 for 10 ms,
// on the median of the repetitions).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/headless/headless.h"
#include "platform/machine.h"
#include "platform/pause_clock.h"

namespace {

void StartRealtime() {
  static bool started = false;
  if (started) return;
  started = true;
  HeadlessSettings settings;
  settings.realtime = true;
  std::string error;
  if (!HeadlessStart(settings, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::abort();
  }
}

// count pauses of ms each, one iteration; reports the ratio of wall time to their sum.
template <typename Pause>
void Pauses(benchmark::State& state, Pause pause) {
  int count = static_cast<int>(state.range(0));
  uint16_t ms = static_cast<uint16_t>(state.range(1));
  double ratioSum = 0;
  for (auto _ : state) {
    int64_t start = ClockNs();
    for (int i = 0; i < count; ++i) pause(ms);
    int64_t wall = ClockNs() - start;
    state.SetIterationTime(static_cast<double>(wall) / 1e9);
    ratioSum += static_cast<double>(wall) / (static_cast<double>(count) * ms * 1e6);
  }
  state.counters["ratio"] = ratioSum / static_cast<double>(state.iterations());
}

void PauseMsRealtime(benchmark::State& state) {
  StartRealtime();
  Pauses(state, [](uint16_t ms) { PauseMs(ms); });
}

// The baseline: each pause a sleep of its own length, measured from its own start.
void PlainSleep(benchmark::State& state) {
  UseFineTimerSlack();
  Pauses(state, [](uint16_t ms) { SleepUntil(ClockNs() + int64_t{ms} * 1000000); });
}

void Cases(benchmark::internal::Benchmark* b) {
  b->Args({1000, 1})->Args({300, 10})->Iterations(1)->Repetitions(5)->UseManualTime();
  b->ReportAggregatesOnly(true);
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(PauseMsRealtime)->Apply(Cases);
BENCHMARK(PlainSleep)->Apply(Cases);

}  // namespace

BENCHMARK_MAIN();
