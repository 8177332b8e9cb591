// The companion as a whole process, as a login script or a shell prompt starts it, against
// floors measured in the same run (fork/exec, output to /dev/null, medians of many runs,
// the two interleaved):
//   - upcoming on lists of 10, 100 and 1,000 people against bench/floor/read_list.cpp, a
//     small C++ program on the same runtimes that opens the list and reads it whole (aim:
//     at most 1.3 times the floor);
//   - upcoming on 1,000,000 people against dd bs=1M reading the list (aim: at most 1.5);
//   - remind (something due, no session bus) and export --format ics, which load their
//     modules, on the list of 10, beside them;
//   - peak memory (ru_maxrss of the child): import of 1,000,000 vCards (aim: under 64 MB)
//     and upcoming --days 366 at 1,000,000 people, plain and --json (aim: under 48 MB, and
//     plain no slower than --json).
//
//   build-dir/bench/cli_start [RUNS]     (RUNS for the small lists, default 300)
#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "record/record.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Run {
  double seconds;
  long peakKb;
  int status;
};

// One whole process: fork, exec, wait; standard output and error on /dev/null.
Run Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {}) {
  auto start = Clock::now();
  pid_t child = fork();
  if (child == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    for (const std::string& setting : environment) putenv(const_cast<char*>(setting.c_str()));
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return {seconds, usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The commands run turn about, runs times each; their medians.
std::vector<double> Medians(const std::vector<std::vector<std::string>>& commands, int runs,
                            const std::vector<std::string>& environment = {}) {
  std::vector<std::vector<double>> times(commands.size());
  for (int i = 0; i < runs; ++i)
    for (size_t c = 0; c < commands.size(); ++c) {
      Run run = Spawn(commands[c], environment);
      if (run.status != 0) {
        std::fprintf(stderr, "%s ended with %d\n", commands[c][0].c_str(), run.status);
        std::exit(1);
      }
      times[c].push_back(run.seconds);
    }
  std::vector<double> medians;
  for (auto& t : times) medians.push_back(Median(t));
  return medians;
}

std::string folder;

// A list of n people, Polish letters in their names, birthdays over the whole year (so that
// a fourteenth of them fall in the coming 14 days), some unknown years; in 1 MiB pieces.
std::string List(int n) {
  std::string path = folder + "/l" + std::to_string(n) + ".dat";
  FILE* file = std::fopen(path.c_str(), "wb");
  std::vector<uint8_t> bytes;
  for (int i = 0; i < n; ++i) {
    BirthdayRecord record{};
    record.firstName = MakeText(("\xA3ucja" + std::to_string(i)).c_str());
    record.lastName = MakeText("Wi\xB6niewska-\xAF\xF3\xB3\xE6");
    record.nickname = MakeText(i % 3 == 0 ? "Lusia" : "");
    record.day = static_cast<uint16_t>(i % 28 + 1);
    record.month = static_cast<uint16_t>(i / 28 % 12 + 1);
    record.year = static_cast<uint16_t>(i % 10 == 0 ? 0 : 1930 + i % 90);
    bytes.resize(bytes.size() + kRecordSize);
    EncodeRecord(record, bytes.data() + bytes.size() - kRecordSize);
    if (bytes.size() >= (1 << 20) || i + 1 == n) {
      std::fwrite(bytes.data(), 1, bytes.size(), file);
      bytes.clear();
    }
  }
  std::fclose(file);
  return path;
}

// n vCards 3.0 as a phone writes them, in pieces.
std::string Cards(int n) {
  std::string path = folder + "/c" + std::to_string(n) + ".vcf";
  FILE* file = std::fopen(path.c_str(), "wb");
  char card[256];
  for (int i = 0; i < n; ++i) {
    std::snprintf(
        card, sizeof card,
        "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Nowak%d;\xC5\x81ucja;;;\r\nFN:\xC5\x81ucja Nowak%d\r\n"
        "TEL;TYPE=CELL:+48 600 %06d\r\nBDAY:19%02d-%02d-%02d\r\nEND:VCARD\r\n",
        i, i, i, 30 + i % 70, i % 12 + 1, i % 28 + 1);
    std::fputs(card, file);
  }
  std::fclose(file);
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 300;
  std::string made = (std::filesystem::temp_directory_path() / "sol-bench-start-XXXXXX").string();
  if (mkdtemp(made.data()) == nullptr) return 1;
  folder = made;
  const std::string cli = SOL_CLI;
  const std::string date = "2024-01-01";

  std::printf("%-40s %10s %10s %7s\n", "", "ours ms", "floor ms", "ratio");
  std::string ten;
  for (int n : {10, 100, 1000}) {
    std::string list = List(n);
    if (n == 10) ten = list;
    std::vector<double> m =
        Medians({{cli, "upcoming", "--file", list, "--date", date}, {SOL_FLOOR, list}}, runs);
    std::printf("%-40s %10.3f %10.3f %7.2f\n",
                ("upcoming, " + std::to_string(n) + " people").c_str(), m[0] * 1e3, m[1] * 1e3,
                m[0] / m[1]);
  }
  {
    std::vector<double> m =
        Medians({{cli, "remind", "--file", ten, "--date", date, "--days", "14"},
                 {cli, "export", "--format", "ics", "--file", ten},
                 {cli, "export", "--format", "csv", "--file", ten},
                 {SOL_FLOOR, ten}},
                runs, {"DBUS_SESSION_BUS_ADDRESS=unix:path=" + folder + "/no-bus"});
    std::printf("%-40s %10.3f %10.3f %7.2f\n", "remind, 10 people, no session bus", m[0] * 1e3,
                m[3] * 1e3, m[0] / m[3]);
    std::printf("%-40s %10.3f %10.3f %7.2f\n", "export --format ics, 10 people", m[1] * 1e3,
                m[3] * 1e3, m[1] / m[3]);
    std::printf("%-40s %10.3f %10.3f %7.2f\n", "export --format csv, 10 people", m[2] * 1e3,
                m[3] * 1e3, m[2] / m[3]);
  }

  std::string million = List(1000000);
  {
    std::vector<double> m = Medians({{cli, "upcoming", "--file", million, "--date", date},
                                     {"/bin/dd", "if=" + million, "of=/dev/null", "bs=1M"}},
                                    11);
    std::printf("%-40s %10.3f %10.3f %7.2f  (floor: dd bs=1M)\n", "upcoming, 1,000,000 people",
                m[0] * 1e3, m[1] * 1e3, m[0] / m[1]);
  }

  std::printf("\n%-40s %10s %10s\n", "", "ms", "peak MB");
  malloc_trim(0);
  for (const char* form : {"plain", "json"}) {
    std::vector<std::string> command = {cli,      "upcoming", "--file", million,
                                        "--date", date,       "--days", "366"};
    if (std::strcmp(form, "json") == 0) command.push_back("--json");
    std::vector<double> times;
    long peak = 0;
    for (int i = 0; i < 5; ++i) {
      Run run = Spawn(command);
      times.push_back(run.seconds);
      peak = std::max(peak, run.peakKb);
    }
    std::printf("%-40s %10.1f %10.1f\n",
                (std::string("upcoming --days 366, 1,000,000, ") + form).c_str(),
                Median(times) * 1e3, static_cast<double>(peak) / 1024);
  }
  std::filesystem::remove(million);
  std::string cards = Cards(1000000);
  std::string target = folder + "/import.dat";
  {
    FILE* empty = std::fopen(target.c_str(), "wb");
    std::fclose(empty);
  }
  malloc_trim(0);
  Run imported = Spawn({cli, "import", cards, "--file", target});
  std::printf("%-40s %10.1f %10.1f  (status %d)\n", "import of 1,000,000 vCards",
              imported.seconds * 1e3, static_cast<double>(imported.peakKb) / 1024, imported.status);
  std::filesystem::remove_all(folder);
  return 0;
}
