// What the flush before the close costs a save: the store's save and append of one record
// (open, write, fdatasync, close) against the same system calls without the fdatasync, in
// the same run, on a list of 1,000 people in a temporary folder (on the disk of /tmp).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "record/record.h"
#include "store/birthday_file.h"

namespace {

constexpr int kPeople = 1000;

BirthdayRecord Person(int i) {
  BirthdayRecord record{};
  record.firstName = MakeText(("Imie" + std::to_string(i)).c_str());
  record.lastName = MakeText("Nowak");
  record.day = static_cast<uint16_t>(i % 28 + 1);
  record.month = static_cast<uint16_t>(i % 12 + 1);
  record.year = 1980;
  return record;
}

// A folder of its own holding a list of kPeople, made the current folder; removed after.
class ListFolder {
 public:
  ListFolder() {
    char name[] = "/tmp/sol-bench-XXXXXX";
    dir_ = mkdtemp(name);
    std::filesystem::current_path(dir_);
    std::vector<uint8_t> bytes(static_cast<size_t>(kPeople) * kRecordSize);
    for (int i = 0; i < kPeople; ++i)
      EncodeRecord(Person(i), bytes.data() + static_cast<size_t>(i) * kRecordSize);
    int fd = open("urodziny.dat", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
    fsync(fd);
    close(fd);
    BindBirthdayFile("urodziny.dat");
  }
  ~ListFolder() {
    std::filesystem::current_path("/");
    std::filesystem::remove_all(dir_);
  }

 private:
  std::string dir_;
};

// The old runtime's write of one record: the same calls as the save, no flush.
void WriteUnflushed(off_t at, bool append) {
  uint8_t bytes[kRecordSize];
  EncodeRecord(Person(7), bytes);
  int fd = open("urodziny.dat", O_RDWR | O_CLOEXEC);
  struct stat info;
  fstat(fd, &info);
  if (append) at = info.st_size;
  uint8_t old[kRecordSize];
  if (pread(fd, old, kRecordSize, at) < 0) std::abort();
  if (pwrite(fd, bytes, kRecordSize, at) != kRecordSize) std::abort();
  close(fd);
}

void BM_SaveFlushed(benchmark::State& state) {
  ListFolder folder;
  for (auto _ : state) OverwriteRecordAt(500, Person(7));
}

void BM_SaveUnflushed(benchmark::State& state) {
  ListFolder folder;
  for (auto _ : state) WriteUnflushed(500 * kRecordSize, false);
}

void BM_AppendFlushed(benchmark::State& state) {
  ListFolder folder;
  for (auto _ : state) AppendRecord(Person(7));
}

void BM_AppendUnflushed(benchmark::State& state) {
  ListFolder folder;
  for (auto _ : state) WriteUnflushed(0, true);
}

BENCHMARK(BM_SaveUnflushed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveFlushed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppendUnflushed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppendFlushed)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
