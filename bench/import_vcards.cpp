// Benchmark: the built companion importing 10,000 and 100,000 vCards into a list of 100,000
// people, each against one sequential read of that list in the same run. Prints the
// medians and the ratios; the aims are 0.5 s for 10,000 and at most 12 times that for
// 100,000 (linear growth).
//
//   build/bench/import_vcards [RUNS]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cli/listfile/list_file.h"
#include "record/record.h"

extern char** environ;

namespace {

constexpr int kListPeople = 100000;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void WriteFile(const std::string& path, const std::string& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
      std::fclose(file) != 0) {
    std::perror(path.c_str());
    std::exit(1);
  }
}

// A list of people with ASCII names, as the window writes it.
std::string List(int people) {
  std::string bytes(static_cast<size_t>(people) * kRecordSize, '\0');
  for (int i = 0; i < people; ++i) {
    BirthdayRecord record{};
    std::string first = "Osoba" + std::to_string(i), last = "Lista" + std::to_string(i);
    record.firstName = MakeText(first.c_str());
    record.lastName = MakeText(last.c_str());
    record.day = static_cast<uint16_t>(i % 28 + 1);
    record.month = static_cast<uint16_t>(i % 12 + 1);
    record.year = static_cast<uint16_t>(1930 + i % 90);
    EncodeRecord(record,
                 reinterpret_cast<uint8_t*>(bytes.data()) + static_cast<size_t>(i) * kRecordSize);
  }
  return bytes;
}

// vCards as a phone exports them: 3.0, CRLF, Polish letters, a few other properties.
std::string Cards(int count) {
  std::string text;
  char line[256];
  for (int i = 0; i < count; ++i) {
    std::snprintf(
        line, sizeof line,
        "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Wi\xC5\x9Bniewska%d;\xC5\x81ucja;;;\r\nFN:\xC5\x81ucja "
        "Wi\xC5\x9Bniewska%d\r\nTEL;TYPE=CELL:+48 600 %06d\r\nBDAY:%04d-%02d-%02d\r\nEND:VCARD\r\n",
        i, i, i, 1940 + i % 80, i % 12 + 1, i % 28 + 1);
    text += line;
  }
  return text;
}

// The companion run to its end, its report to /dev/null; the time it took.
double RunCli(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  Clock::time_point start = Clock::now();
  pid_t pid;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    std::perror(argv[0]);
    std::exit(1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  double took = Seconds(Clock::now() - start);
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed\n", argv[0]);
    std::exit(1);
  }
  return took;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  std::string cli = SOL_CLI;
  char folder[] = "/tmp/import-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  std::string dir = folder, list = dir + "/urodziny.dat";
  const std::string start = List(kListPeople);
  WriteFile(dir + "/10000.vcf", Cards(10000));
  WriteFile(dir + "/100000.vcf", Cards(100000));

  std::vector<double> reads, small, large;
  for (int run = 0; run < runs; ++run) {
    WriteFile(list, start);
    Clock::time_point begin = Clock::now();
    Result<ListScan> scan = ScanList(list, [](uint32_t, RecordBytes) {});
    reads.push_back(Seconds(Clock::now() - begin));
    if (!scan || scan->records != kListPeople) return 1;
    small.push_back(RunCli({cli, "import", dir + "/10000.vcf", "--file", list}));
    WriteFile(list, start);
    large.push_back(RunCli({cli, "import", dir + "/100000.vcf", "--file", list}));
  }
  double read = Median(reads), tenThousand = Median(small), hundredThousand = Median(large);
  std::printf("list of %d people (%d bytes), median of %d runs\n", kListPeople,
              kListPeople * kRecordSize, runs);
  std::printf("one sequential read of the list   %8.3f s\n", read);
  std::printf("import 10,000 vCards              %8.3f s  (%.1f reads; aim 0.5 s)\n", tenThousand,
              tenThousand / read);
  std::printf(
      "import 100,000 vCards             %8.3f s  (%.1f reads; %.2f times 10,000, aim 12)\n",
      hundredThousand, hundredThousand / read, hundredThousand / tenThousand);
  for (const char* name : {"/urodziny.dat", "/10000.vcf", "/100000.vcf"})
    unlink((dir + name).c_str());
  rmdir(folder);
  return 0;
}
