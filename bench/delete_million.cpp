// A delete of the first of 1,000,000 records (774 MB): the store's DeleteRecordAt against
// a shift of the same bytes in 1 MiB blocks (read, write, then cut the file and flush it,
// as the delete flushes), in the same run; and the system calls the delete makes for each
// MiB it moves, counted by strace in a process of its own.
//
// Rounds alternate the two on fresh copies of the same file, flushed before each is timed;
// the figures are the medians. Bounds: at most 2 x the shift, at most 10 calls a MiB.
//   delete_million [ROUNDS] [RECORDS]   (defaults 3 and 1000000; files in the temporary folder)
//   delete_million --delete-first FILE  (one delete, for the count)
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/state.h"
#include "platform/dos_file.h"
#include "platform/pause_clock.h"
#include "record/record.h"
#include "store/birthday_file.h"

namespace {

constexpr size_t kBlock = size_t{1} << 20;

void Fail(const std::string& what) {
  std::perror(what.c_str());
  std::exit(1);
}

void WriteFile(const std::string& path, int records) {
  std::vector<uint8_t> bytes(static_cast<size_t>(records) * kRecordSize);
  for (int i = 0; i < records; ++i) {
    BirthdayRecord r{};
    r.firstName = MakeText(("Imie" + std::to_string(i)).c_str());
    r.lastName = MakeText(("Nazwisko" + std::to_string(i)).c_str());
    r.day = static_cast<uint16_t>(i % 28 + 1);
    r.month = static_cast<uint16_t>(i % 12 + 1);
    r.year = 1990;
    EncodeRecord(r, bytes.data() + static_cast<size_t>(i) * kRecordSize);
  }
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) Fail(path);
}

// A fresh copy of the list, flushed, so that each side starts from the same clean file.
void FreshCopy(const std::string& from, const std::string& to) {
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
  int fd = open(to.c_str(), O_RDWR);
  if (fd < 0 || fdatasync(fd) != 0 || close(fd) != 0) Fail(to);
}

// The baseline: every record after the first one place down in 1 MiB blocks, the file cut
// by one record and flushed.
double ShiftMs(const std::string& path) {
  static std::vector<uint8_t> block(kBlock);
  int64_t start = ClockNs();
  int fd = open(path.c_str(), O_RDWR);
  off_t from = kRecordSize, to = 0;
  for (;;) {
    ssize_t got = pread(fd, block.data(), block.size(), from);
    if (got <= 0) break;
    if (pwrite(fd, block.data(), static_cast<size_t>(got), to) != got) Fail("shift");
    from += got;
    to += got;
  }
  if (ftruncate(fd, to) != 0 || fdatasync(fd) != 0 || close(fd) != 0) Fail("shift");
  return static_cast<double>(ClockNs() - start) / 1e6;
}

double DeleteMs(const std::string& path) {
  BindBirthdayFile(path.c_str());
  int64_t start = ClockNs();
  DeleteRecordAt(0, &workRecord);
  return static_cast<double>(ClockNs() - start) / 1e6;
}

// The system calls of one delete in a process of its own, less those of a process that
// starts and ends without one.
long CountedCalls(const std::string& self, const std::string& path, const std::string& folder) {
  auto count = [&](const char* mode) {
    std::string report = folder + "/strace.txt";
    pid_t pid = fork();
    if (pid == 0) {
      execlp("strace", "strace", "-f", "-c", "-o", report.c_str(), self.c_str(), mode, path.c_str(),
             static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    std::ifstream in(report);
    long calls = -1;
    for (std::string line; std::getline(in, line);)
      if (line.find("total") != std::string::npos) {
        double seconds = 0, usecs = 0;
        long total = 0;
        if (std::sscanf(line.c_str(), "%*s %lf %lf %ld", &seconds, &usecs, &total) == 3 ||
            std::sscanf(line.c_str(), "%lf %lf %*s %ld", &seconds, &usecs, &total) == 3)
          calls = total;
      }
    return calls;
  };
  long withDelete = count("--delete-first");
  long without = count("--nothing");
  return withDelete < 0 || without < 0 ? -1 : withDelete - without;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--delete-first") == 0) {
    BindBirthdayFile(argv[2]);
    DeleteRecordAt(0, &workRecord);
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "--nothing") == 0) return 0;
  int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
  int records = argc > 2 ? std::atoi(argv[2]) : 1000000;
  std::string folder =
      (std::filesystem::temp_directory_path() / ("sol-bench-delete-" + std::to_string(getpid())))
          .string();
  std::filesystem::create_directories(folder);
  std::string master = folder + "/master.dat", work = folder + "/urodziny.dat";
  WriteFile(master, records);
  if (chdir(folder.c_str()) != 0) Fail(folder);  // the deleted record's side file goes here

  std::vector<double> shifts, deletes;
  for (int r = 0; r < rounds; ++r) {
    FreshCopy(master, work);
    shifts.push_back(ShiftMs(work));
    FreshCopy(master, work);
    deletes.push_back(DeleteMs(work));
    std::filesystem::remove(folder + "/urodziny-usuniete.dat");
  }
  double moved = static_cast<double>(records - 1) * kRecordSize / static_cast<double>(kBlock);
  FreshCopy(master, work);
  long calls = CountedCalls(std::filesystem::read_symlink("/proc/self/exe").string(), work, folder);
  double shift = Median(shifts), del = Median(deletes);
  std::printf("delete of the first of %d records: %.0f ms; shift in 1 MiB blocks %.0f ms; %.2f x\n",
              records, del, shift, del / shift);
  std::printf("system calls of the delete: %ld, %.1f a MiB moved (%.0f MiB)\n", calls,
              static_cast<double>(calls) / moved, moved);
  bool within = del / shift <= 2.0 && calls >= 0 && static_cast<double>(calls) / moved <= 10.0;
  std::printf("%s\n", within ? "within 2 x the shift and 10 calls a MiB" : "over a bound");
  std::filesystem::remove_all(folder);
  return within ? 0 : 1;
}
