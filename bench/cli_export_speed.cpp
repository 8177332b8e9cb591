// How long export takes for a list of 100,000 records in each format, against one
// sequential read of the same list in the same run (counter "reads": export time over
// read time). The bound is 1.5 s an export.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "record/record.h"

namespace {

constexpr int kRecords = 100000;

// A list of kRecords people with Polish letters, a nickname in every third, some unknown
// years and some 29 Februaries, written once into a temporary folder.
const std::string& Folder() {
  static const std::string folder = [] {
    std::string made =
        (std::filesystem::temp_directory_path() / "sol-bench-export-XXXXXX").string();
    if (mkdtemp(made.data()) == nullptr) std::perror("mkdtemp");
    std::vector<uint8_t> bytes(static_cast<size_t>(kRecords) * kRecordSize);
    for (int i = 0; i < kRecords; ++i) {
      BirthdayRecord record{};
      record.firstName = MakeText(("Jan" + std::to_string(i)).c_str());
      record.lastName = MakeText("Wi\xB6niewska-\xAF\xF3\xB3\xE6");
      record.nickname = MakeText(i % 3 == 0 ? "Janek" : "");
      record.day = static_cast<uint16_t>(i % 29 + 1);
      record.month = static_cast<uint16_t>(i % 12 + 1);
      record.year = static_cast<uint16_t>(i % 10 == 0 ? 0 : 1930 + i % 90);
      EncodeRecord(record, bytes.data() + static_cast<size_t>(i) * kRecordSize);
    }
    FILE* file = std::fopen((made + "/l.dat").c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    std::atexit([] { std::filesystem::remove_all(Folder()); });
    return made;
  }();
  return folder;
}

// One sequential read of the whole list in 1 MiB blocks, as the export's scan reads it.
double ReadSeconds() {
  auto start = std::chrono::steady_clock::now();
  int fd = open((Folder() + "/l.dat").c_str(), O_RDONLY);
  auto block = std::make_unique<char[]>(1 << 20);
  size_t total = 0;
  for (ssize_t n; (n = read(fd, block.get(), 1 << 20)) > 0;) total += static_cast<size_t>(n);
  close(fd);
  benchmark::DoNotOptimize(total);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The fastest of a few reads: the baseline for every export in this run.
double Baseline() {
  static const double seconds = [] {
    double best = ReadSeconds();
    for (int i = 0; i < 9; ++i) best = std::min(best, ReadSeconds());
    return best;
  }();
  return seconds;
}

void BM_SequentialRead(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(ReadSeconds());
}
BENCHMARK(BM_SequentialRead)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Export(benchmark::State& state, std::vector<std::string_view> format) {
  std::string list = Folder() + "/l.dat";
  std::string output = Folder() + "/out";
  std::vector<std::string_view> args = {"--file", list, "-o", output};
  args.insert(args.end(), format.begin(), format.end());
  double baseline = Baseline();
  double total = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    Result<int> outcome = RunExport(args);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!outcome || *outcome != 0) state.SkipWithError("export failed");
    state.SetIterationTime(seconds);
    total += seconds;
  }
  state.counters["reads"] = total / static_cast<double>(state.iterations()) / baseline;
  state.counters["records"] = kRecords;
}
BENCHMARK_CAPTURE(BM_Export, ics, {"--format", "ics"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Export, vcf, {"--format", "vcf"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Export, vcf30, {"--format", "vcf", "--vcard-version", "3.0"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Export, csv, {"--format", "csv"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
