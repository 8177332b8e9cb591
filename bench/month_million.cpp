// The month view on a million records: the first drawing and each ← → redraw, with
// 1,000,000 birthdays spread evenly over the year, with 100,000 all on 1 January (drawn
// as the pass finds them) and with 100,000 all on 15 January (held until the pass ends),
// each against one sequential read of the same file in 1 MiB reads, in the same run.
//
// Rounds alternate the read and the drawings, so that both see the same machine; the
// figures are the medians of the rounds. Bound: every drawing at most 1.3 times the read.
//   month_million [ROUNDS]   (default 7; the files, 774 MB and twice 77 MB, go to the temporary folder)
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/activities.h"
#include "app/month_view.h"
#include "app/state.h"
#include "bench/month_screen.h"
#include "platform/dos_file.h"
#include "platform/pause_clock.h"
#include "record/record.h"

namespace {

std::string folder;

// count records, the i-th born on the day and month that where gives it.
std::string DataFile(const char* name, int count,
                     void (*where)(int i, uint16_t* day, uint16_t* month)) {
  std::string path = folder + "/" + name;
  std::vector<uint8_t> bytes(static_cast<size_t>(count) * kRecordSize);
  for (int i = 0; i < count; ++i) {
    BirthdayRecord r{};
    r.firstName = MakeText(("Imie" + std::to_string(i)).c_str());
    r.lastName = MakeText(("Nazwisko" + std::to_string(i)).c_str());
    r.nickname = MakeText(i % 2 ? ("Ps" + std::to_string(i)).c_str() : "");
    where(i, &r.day, &r.month);
    r.year = 1990;
    EncodeRecord(r, bytes.data() + static_cast<size_t>(i) * kRecordSize);
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() ||
      std::fclose(f) != 0) {
    std::perror(path.c_str());
    std::exit(1);
  }
  return path;
}

// The baseline: the whole file in 1 MiB reads.
double SequentialReadMs(const std::string& path) {
  static std::vector<uint8_t> buffer(1 << 20);
  int64_t start = ClockNs();
  int fd = open(path.c_str(), O_RDONLY);
  while (read(fd, buffer.data(), buffer.size()) > 0) {
  }
  close(fd);
  return static_cast<double>(ClockNs() - start) / 1e6;
}

double DrawingMs(uint16_t month) {
  viewMonth = month;
  viewYear = 2024;
  int64_t start = ClockNs();
  DrawMonth();
  return static_cast<double>(ClockNs() - start) / 1e6;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

struct Case {
  const char* name;
  std::string path;
  uint16_t month;  // the first drawing's; ← and → draw the months either side
};

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::atoi(argv[1]) : 7;
  folder = MakeScratchFolder("million");
  OpenHeadlessScreen();

  const Case kCases[] = {
      {"1,000,000 spread",
       DataFile("spread.dat", 1000000,
                [](int i, uint16_t* day, uint16_t* month) {
                  *month = static_cast<uint16_t>(i % 12 + 1);
                  *day = static_cast<uint16_t>(i / 12 % 28 + 1);
                }),
       9},
      {"100,000 on 1 January",
       DataFile("one-day.dat", 100000,
                [](int, uint16_t* day, uint16_t* month) {
                  *day = 1;
                  *month = 1;
                }),
       1},
      {"100,000 on 15 January",
       DataFile("mid-month.dat", 100000,
                [](int, uint16_t* day, uint16_t* month) {
                  *day = 15;
                  *month = 1;
                }),
       1},
  };
  bool within = true;
  for (const Case& c : kCases) {
    BindBirthdayFile(c.path.c_str());
    const uint16_t months[3] = {c.month, static_cast<uint16_t>(c.month == 1 ? 12 : c.month - 1),
                                static_cast<uint16_t>(c.month == 12 ? 1 : c.month + 1)};
    const char* kWhat[3] = {"first drawing", "<- redraw", "-> redraw"};
    std::vector<double> reads, draws[3];
    SequentialReadMs(c.path);  // the file in the page cache for both
    for (int r = 0; r < rounds; ++r) {
      reads.push_back(SequentialReadMs(c.path));
      for (int k = 0; k < 3; ++k) draws[k].push_back(DrawingMs(months[k]));
    }
    double read = Median(reads);
    std::printf("%s: one sequential read %.1f ms\n", c.name, read);
    for (int k = 0; k < 3; ++k) {
      double ms = Median(draws[k]);
      std::printf("  %-14s %8.1f ms  %5.2f x the read\n", kWhat[k], ms, ms / read);
      within = within && ms / read <= 1.3;
    }
  }
  std::printf("%s\n",
              within ? "every drawing within 1.3 x the read" : "some drawing over 1.3 x the read");
  std::filesystem::remove_all(folder);
  return within ? 0 : 1;
}
