// upcoming over lists of 10,000 and 1,000,000 records of which 100 fall in the coming 14
// days, against one sequential read of the same list in 1 MiB blocks in the same run
// (counter "reads": upcoming's time over the read's). Bounds for 1,000,000: at most 1.5
// reads for upcoming, at most 4 for "--days 366 --json" (every record listed), and a peak
// memory under 16 MB for upcoming. In process (RunUpcoming, output to /dev/null) and as
// the built companion started as a process, whose peak resident size (getrusage of the
// child) is the counter "peak_mb".
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "record/record.h"

namespace {

constexpr int kDue = 100;                     // records in the coming 14 days
constexpr const char* kToday = "2024-01-01";  // so those fall on 1 to 15 January

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A list of n people, Polish letters in every name, a nickname in every third, some
// unknown years; kDue of them spread over 1 to 15 January, the rest over 16 January to
// 31 December. Written once a size into a temporary folder, in 1 MiB pieces.
const std::string& List(int n) {
  static std::map<int, std::string> lists;
  static const std::string folder = [] {
    std::string made =
        (std::filesystem::temp_directory_path() / "sol-bench-upcoming-XXXXXX").string();
    if (mkdtemp(made.data()) == nullptr) std::perror("mkdtemp");
    std::atexit([] { std::filesystem::remove_all(folder); });
    return made;
  }();
  if (auto found = lists.find(n); found != lists.end()) return found->second;
  std::string path = folder + "/l" + std::to_string(n) + ".dat";
  FILE* file = std::fopen(path.c_str(), "wb");
  std::vector<uint8_t> bytes;
  int dueEvery = n / kDue;
  for (int i = 0; i < n; ++i) {
    BirthdayRecord record{};
    record.firstName = MakeText(("\xA3ucja" + std::to_string(i)).c_str());
    record.lastName = MakeText("Wi\xB6niewska-\xAF\xF3\xB3\xE6");
    record.nickname = MakeText(i % 3 == 0 ? "Lusia" : "");
    int dayOfYear = i % dueEvery == 0 ? i / dueEvery % 15 : 15 + i % 350;  // 0 is 1 January
    int month = 1, day = dayOfYear + 1;
    static constexpr int kLengths[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    while (day > kLengths[month - 1]) day -= kLengths[month++ - 1];
    record.day = static_cast<uint16_t>(day);
    record.month = static_cast<uint16_t>(month);
    record.year = static_cast<uint16_t>(i % 10 == 0 ? 0 : 1930 + i % 90);
    bytes.resize(bytes.size() + kRecordSize);
    EncodeRecord(record, bytes.data() + bytes.size() - kRecordSize);
    if (bytes.size() >= (1 << 20) || i + 1 == n) {
      std::fwrite(bytes.data(), 1, bytes.size(), file);
      bytes.clear();
    }
  }
  std::fclose(file);
  return lists[n] = path;
}

// One sequential read of the whole list in 1 MiB blocks.
double ReadSeconds(const std::string& path) {
  auto start = Clock::now();
  int fd = open(path.c_str(), O_RDONLY);
  auto block = std::make_unique<char[]>(1 << 20);
  size_t total = 0;
  for (ssize_t got; (got = read(fd, block.get(), 1 << 20)) > 0;) total += static_cast<size_t>(got);
  close(fd);
  benchmark::DoNotOptimize(total);
  return Since(start);
}

// The fastest of ten reads: the baseline for everything over that list in this run.
double Baseline(int n) {
  static std::map<int, double> best;
  if (auto found = best.find(n); found != best.end()) return found->second;
  double seconds = ReadSeconds(List(n));
  for (int i = 0; i < 9; ++i) seconds = std::min(seconds, ReadSeconds(List(n)));
  return best[n] = seconds;
}

std::vector<std::string> Arguments(int n, bool all) {
  std::vector<std::string> args = {"upcoming", "--file", List(n), "--date", kToday};
  if (all) args.insert(args.end(), {"--days", "366", "--json"});
  return args;
}

void BM_SequentialRead(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  List(n);
  for (auto _ : state) state.SetIterationTime(ReadSeconds(List(n)));
}

// RunUpcoming in this process, its standard output on /dev/null.
void BM_InProcess(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  bool all = state.range(1) != 0;
  std::vector<std::string> words = Arguments(n, all);
  std::vector<std::string_view> args(words.begin() + 1, words.end());
  double baseline = Baseline(n), total = 0;
  for (auto _ : state) {
    std::fflush(stdout);
    int saved = dup(STDOUT_FILENO);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    auto start = Clock::now();
    Result<int> outcome = RunUpcoming(args);
    std::fflush(stdout);
    double seconds = Since(start);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    close(null);
    if (!outcome || *outcome != 0)
      state.SkipWithError(outcome ? "upcoming failed" : outcome.error().message.c_str());
    state.SetIterationTime(seconds);
    total += seconds;
  }
  state.counters["reads"] = total / static_cast<double>(state.iterations()) / baseline;
}

// The built companion as a process, standard output on /dev/null; its peak resident size
// (of the child from its fork on: this program's unused heap is given back first, so that
// the copy before the exec weighs little).
void Spawn(benchmark::State& state, std::vector<std::string> words, double baseline) {
  malloc_trim(0);
  double total = 0;
  long peakKb = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    pid_t child = fork();
    if (child == 0) {
      int null = open("/dev/null", O_WRONLY);
      dup2(null, STDOUT_FILENO);
      std::vector<char*> argv = {const_cast<char*>(SOL_CLI)};
      for (std::string& word : words) argv.push_back(word.data());
      argv.push_back(nullptr);
      execv(SOL_CLI, argv.data());
      _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    double seconds = Since(start);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("the companion failed");
    peakKb = std::max(peakKb, usage.ru_maxrss);
    state.SetIterationTime(seconds);
    total += seconds;
  }
  state.counters["reads"] = total / static_cast<double>(state.iterations()) / baseline;
  state.counters["peak_mb"] = static_cast<double>(peakKb) / 1024.0;
}

void BM_Process(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  Spawn(state, Arguments(n, state.range(1) != 0), Baseline(n));
}

// The floor of every process figure: the companion started only to print its version.
void BM_ProcessVersion(benchmark::State& state) {
  Spawn(state, {"--version"}, Baseline(static_cast<int>(state.range(0))));
}

// all = 0: upcoming; all = 1: upcoming --days 366 --json, every record listed. The
// processes first, while this program's own heap is small.
BENCHMARK(BM_SequentialRead)
    ->Arg(10000)
    ->Arg(1000000)
    ->ArgName("records")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProcessVersion)
    ->Arg(10000)
    ->ArgName("records")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Process)
    ->ArgsProduct({{10000, 1000000}, {0, 1}})
    ->ArgNames({"records", "all"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InProcess)
    ->ArgsProduct({{10000, 1000000}, {0, 1}})
    ->ArgNames({"records", "all"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
