// The CPU cost of one key in the main menu: the character read, the tone's calls (the
// pause itself takes no time on the scripted device) and the five items drawn again.
// The baseline, in the same run, is the same keys read by a loop that draws nothing.
//
// Counters: us_per_key = CPU microseconds a key, budget_ratio = that / 200 µs,
// over_baseline = that / the bare key loop's cost.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "app/activities.h"
#include "app/state.h"
#include "platform/headless/headless.h"
#include "platform/machine.h"
#include "screen/menu.h"

namespace {

constexpr int kKeys = 2000;
constexpr double kBudgetUs = 200;
double baselineUs = 0;

double CpuUs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// kKeys typed capitals P and H, which move the highlight one character at a time, then Enter.
void Script(bool withEnter) {
  HeadlessSettings settings;
  std::string keys = "\"";
  for (int i = 0; i < kKeys; ++i) keys += (i % 8 < 4) ? 'P' : 'H';
  keys += "\"";
  if (withEnter) keys += " enter";
  std::string error;
  if (!ParseKeyScript(keys, &settings.script, &error) || !HeadlessStart(settings, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::abort();
  }
}

void Open() {
  static bool open = false;
  if (open) return;
  open = true;
  if (chdir(SOL_SOURCE_DIR) != 0) std::abort();  // bgi/ is found from here
  Script(false);
  OpenScreen();
}

void BareKeys(benchmark::State& state) {
  Open();
  for (auto _ : state) {
    Script(false);
    double start = CpuUs();
    for (int i = 0; i < kKeys; ++i) benchmark::DoNotOptimize(WaitKey());
    baselineUs = (CpuUs() - start) / kKeys;
    state.counters["us_per_key"] = baselineUs;
  }
}

void MainMenuKey(benchmark::State& state) {
  Open();
  MenuItems items{};
  const char* texts[] = {"",           "Pokaz urodziny", "Edytuj spis urodzin", "Kalkulator dat",
                         "Informacje", "Wyjscie"};
  for (int i = 1; i <= 5; ++i) items.slot[i] = MakeText(texts[i]);
  for (auto _ : state) {
    Script(true);
    double start = CpuUs();
    benchmark::DoNotOptimize(ShowMenu(5, items));
    double perKey = (CpuUs() - start) / (kKeys + 1);
    state.counters["us_per_key"] = perKey;
    state.counters["budget_ratio"] = perKey / kBudgetUs;
    if (baselineUs > 0) state.counters["over_baseline"] = perKey / baselineUs;
  }
}

BENCHMARK(BareKeys)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(MainMenuKey)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
