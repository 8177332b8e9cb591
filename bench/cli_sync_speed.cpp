// How long sync takes for 2,500 to 10,000 people: with nothing changed (the bound for
// 10,000 is 0.3 s) and the first sync, which writes a new card for each (bound 2 s); both
// must grow linearly (the fitted complexity). The baseline, in the same run, reads the
// list and every card file once, the least that any sync must do (counter "reads": sync
// time over that read's time; "budget": sync time over the bound).
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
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

namespace fs = std::filesystem;

// A folder with a list of people people (Polish letters, some nicknames, unknown years
// and 29 Februaries) and, once synced, their cards; made once for each size.
struct Folder {
  std::string dir, list, vdir;
};

std::vector<std::string> madeFolders;

const Folder& FolderOf(int people) {
  static std::map<int, Folder> folders;
  auto it = folders.find(people);
  if (it != folders.end()) return it->second;
  std::string made = (fs::temp_directory_path() / "sol-bench-sync-XXXXXX").string();
  if (mkdtemp(made.data()) == nullptr) std::perror("mkdtemp");
  if (madeFolders.empty())
    std::atexit([] {
      for (const std::string& dir : madeFolders) fs::remove_all(dir);
    });
  madeFolders.push_back(made);
  Folder folder{made, made + "/urodziny.dat", made + "/vdir"};
  std::vector<uint8_t> bytes(static_cast<size_t>(people) * kRecordSize);
  for (int i = 0; i < people; ++i) {
    BirthdayRecord record{};
    record.firstName = MakeText(("Jan" + std::to_string(i)).c_str());
    record.lastName = MakeText("Wi\xB6niewska-\xAF\xF3\xB3\xE6");
    record.nickname = MakeText(i % 3 == 0 ? "Janek" : "");
    record.day = static_cast<uint16_t>(i % 28 + 1);
    record.month = static_cast<uint16_t>(i % 12 + 1);
    record.year = static_cast<uint16_t>(i % 10 == 0 ? 0 : 1930 + i % 90);
    if (i % 97 == 0) record.day = 29, record.month = 2, record.year = 0;
    EncodeRecord(record, bytes.data() + static_cast<size_t>(i) * kRecordSize);
  }
  FILE* file = std::fopen(folder.list.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  return folders.emplace(people, folder).first->second;
}

// The sync, its report sent to /dev/null; the seconds it took.
double SyncSeconds(const Folder& folder, benchmark::State& state) {
  std::vector<std::string_view> args = {"--vdir", folder.vdir, "--file", folder.list};
  std::fflush(stdout);
  int saved = dup(1);
  int null = open("/dev/null", O_WRONLY);
  dup2(null, 1);
  close(null);
  auto start = std::chrono::steady_clock::now();
  Result<int> outcome = RunSync(args);
  std::fflush(stdout);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  dup2(saved, 1);
  close(saved);
  if (!outcome || *outcome != 0) state.SkipWithError("sync failed");
  return seconds;
}

// Back to a list that was never synced: no cards, no state.
void Unsync(const Folder& folder) {
  fs::remove_all(folder.vdir);
  for (const auto& entry : fs::directory_iterator(folder.dir))
    if (entry.path().filename().string().find(".sync-") != std::string::npos)
      fs::remove(entry.path());
}

// Reads the list and every card once, as plainly as a program can.
double ReadSeconds(const Folder& folder) {
  auto start = std::chrono::steady_clock::now();
  auto block = std::make_unique<char[]>(1 << 20);
  size_t total = 0;
  int fd = open(folder.list.c_str(), O_RDONLY);
  for (ssize_t n; (n = read(fd, block.get(), 1 << 20)) > 0;) total += static_cast<size_t>(n);
  close(fd);
  DIR* dir = opendir(folder.vdir.c_str());
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    fd = openat(dirfd(dir), entry->d_name, O_RDONLY);
    for (ssize_t n; (n = read(fd, block.get(), 1 << 20)) > 0;) total += static_cast<size_t>(n);
    close(fd);
  }
  closedir(dir);
  benchmark::DoNotOptimize(total);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A synced folder of that size, and the fastest of a few reads of it.
double Baseline(int people, benchmark::State& state) {
  static std::map<int, double> seconds;
  if (seconds.count(people)) return seconds[people];
  const Folder& folder = FolderOf(people);
  if (!fs::exists(folder.vdir)) SyncSeconds(folder, state);
  double best = ReadSeconds(folder);
  for (int i = 0; i < 9; ++i) best = std::min(best, ReadSeconds(folder));
  return seconds[people] = best;
}

void BM_ReadListAndCards(benchmark::State& state) {
  int people = static_cast<int>(state.range(0));
  Baseline(people, state);
  for (auto _ : state) state.SetIterationTime(ReadSeconds(FolderOf(people)));
  state.SetComplexityN(people);
}

void BM_SyncUnchanged(benchmark::State& state) {
  int people = static_cast<int>(state.range(0));
  double baseline = Baseline(people, state);
  double total = 0;
  for (auto _ : state) {
    double seconds = SyncSeconds(FolderOf(people), state);
    state.SetIterationTime(seconds);
    total += seconds;
  }
  double each = total / static_cast<double>(state.iterations());
  state.counters["reads"] = each / baseline;
  state.counters["budget"] = each / (0.3 * people / 10000);
  state.SetComplexityN(people);
}

void BM_FirstSync(benchmark::State& state) {
  int people = static_cast<int>(state.range(0));
  double baseline = Baseline(people, state);
  double total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Unsync(FolderOf(people));
    state.ResumeTiming();
    double seconds = SyncSeconds(FolderOf(people), state);
    state.SetIterationTime(seconds);
    total += seconds;
  }
  double each = total / static_cast<double>(state.iterations());
  state.counters["reads"] = each / baseline;
  state.counters["budget"] = each / (2.0 * people / 10000);
  state.SetComplexityN(people);
}

BENCHMARK(BM_ReadListAndCards)
    ->RangeMultiplier(2)
    ->Range(2500, 10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_SyncUnchanged)
    ->RangeMultiplier(2)
    ->Range(2500, 10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_FirstSync)
    ->RangeMultiplier(2)
    ->Range(2500, 10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
