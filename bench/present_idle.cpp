// The window program idle at the main menu under Xvfb: the CPU time (all its threads) it
// uses in 10 s of waiting for a key, against the bound of 0.05 s; then SIGTERM, which
// must wake the key wait and end it with status 255.
//
// Counters: cpu_s = CPU seconds over the 10 s, budget_ratio = cpu_s / 0.05,
// status = the exit status after SIGTERM (255 expected).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "bench/xvfb.h"

namespace {

constexpr double kIdleSeconds = 10;
constexpr double kBudgetSeconds = 0.05;

void IdleAtMenu(benchmark::State& state) {
  pid_t xvfb = StartXvfb("640x480");
  std::string dir = (std::filesystem::temp_directory_path() / "sol-idle-XXXXXX").string();
  if (mkdtemp(dir.data()) == nullptr) std::abort();
  std::filesystem::copy(std::string(SOL_SOURCE_DIR) + "/bgi", dir + "/bgi",
                        std::filesystem::copy_options::recursive);
  std::fclose(std::fopen((dir + "/urodziny.dat").c_str(), "w"));
  for (auto _ : state) {
    pid_t program = fork();
    if (program == 0) {
      if (chdir(dir.c_str()) != 0) _exit(127);
      if (std::freopen("/dev/null", "w", stderr) == nullptr) _exit(127);
      execl(SOL_WINDOW, SOL_WINDOW, static_cast<char*>(nullptr));
      _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::seconds(5));  // the intro takes 3.2 s
    double before = CpuSeconds(program);
    std::this_thread::sleep_for(std::chrono::duration<double>(kIdleSeconds));
    double cpu = CpuSeconds(program) - before;
    kill(program, SIGTERM);
    int status = 0;
    waitpid(program, &status, 0);
    state.SetIterationTime(kIdleSeconds);
    state.counters["cpu_s"] = cpu;
    state.counters["budget_ratio"] = cpu / kBudgetSeconds;
    state.counters["status"] = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  std::filesystem::remove_all(dir);
  StopXvfb(xvfb);
}

BENCHMARK(IdleAtMenu)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
