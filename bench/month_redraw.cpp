// How long one drawing of a month takes, as after ← or →: the month view as built, against
// the old program's way (the whole file read record by record for every day of the month)
// in the same run, and where the time of a drawing goes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/activities.h"
#include "app/file_sites.h"
#include "app/month_view.h"
#include "app/state.h"
#include "bench/month_screen.h"
#include "calendar/calendar.h"
#include "calendar/convert.h"
#include "platform/graph.h"
#include "screen/screen.h"
#include "store/birthday_file.h"
#include "store/month_scan.h"

namespace {

constexpr uint16_t kMonth = 9;  // September 2024: starts on a Sunday, 30 days, six rows
constexpr uint16_t kYear = 2024;
constexpr int kInMonth = 5;  // "a few" birthdays in the month drawn

// --- the old program's drawing: the same calls, every record read for every day

ShortText NicknamePart(const ShortText& nickname) {
  if (nickname.length == 0) return MakeText(" ");
  return Join(Join(MakeText(" \""), nickname), "\" ");
}

void DrawMonthRecordByRecord() {
  ClearDevice();
  SetColor(kBlue);
  SetTextStyle(SmallFont, HorizDir, 5);
  DrawBanner(static_cast<int16_t>(centerX + 100), 40, 20, 160);
  OutTextXY(static_cast<int16_t>(centerX + 40), 25,
            Join(Join(MonthName(viewMonth), " "), NumberToText(viewYear)));
  int maxX = GetMaxX(), maxY = GetMaxY();
  for (int i = 0; i <= 6; ++i) {
    int16_t y = static_cast<int16_t>((maxY - 200) / 6 * i + 100);
    Line(200, y, static_cast<int16_t>(maxX), y);
  }
  for (int i = 0; i <= 7; ++i) {
    int16_t x = static_cast<int16_t>((maxX - 200) / 7 * i + 200);
    Line(x, 100, x, static_cast<int16_t>(maxY - 100));
  }
  int firstWeekday = DayOfWeek(Date{1, viewMonth, viewYear});
  if (firstWeekday == 0) firstWeekday = 7;
  int gridRow = 0;
  uint16_t lineCount = 0;
  OpenBirthdayFile(At(kSiteMonthOpen));
  int lastCell = DaysInMonth(static_cast<uint8_t>(viewMonth), static_cast<int16_t>(viewYear)) +
                 firstWeekday - 1;
  for (int cellIndex = firstWeekday; cellIndex <= lastCell; ++cellIndex) {
    uint16_t dayNumber = static_cast<uint16_t>(cellIndex - firstWeekday + 1);
    SeekRecord(0, At(kSiteMonthRewind));
    SetColor(kBlue);
    SetTextStyle(SmallFont, HorizDir, 5);
    while (!AtEndOfFile(At(kSiteMonthEnd))) {
      ReadRecord(&workRecord, At(kSiteMonthRead));
      if (workRecord.month != viewMonth || workRecord.day != dayNumber) continue;
      SetTextStyle(SmallFont, HorizDir, 3);
      SetColor(kBlue);
      workRecord.nickname = NicknamePart(workRecord.nickname);
      ShortText line =
          Join(Join(Join(Join(NumberToText(dayNumber), " - Urodziny "), workRecord.firstName),
                    workRecord.nickname),
               workRecord.lastName);
      OutTextXY(10, static_cast<int16_t>(10 * lineCount + 10), line);
      ++lineCount;
      SetTextStyle(SmallFont, HorizDir, 7);
      SetColor(kLightRed);
    }
    int column = cellIndex - 7 * gridRow;
    OutTextXY(static_cast<int16_t>((maxX - 200) / 7 * column + 175),
              static_cast<int16_t>((maxY - 200) * gridRow / 6 + 125), NumberToText(dayNumber));
    if (cellIndex % 7 == 0) ++gridRow;
  }
  CloseBirthdayFile(At(kSiteMonthClose));
}

// --- the fixture: a folder with the driver and font, data files of many sizes

std::string folder;

void PutSlot(uint8_t* at, const std::string& text) {
  at[0] = static_cast<uint8_t>(text.size());
  for (size_t i = 0; i < text.size(); ++i) at[1 + i] = static_cast<uint8_t>(text[i]);
}

// records people; kInMonth of them spread over the month drawn, the rest in other months,
// or (spread) every month and day in turn, as a real list would be.
std::string DataFile(int records, bool spread = false) {
  std::string path =
      folder + "/people-" + std::to_string(records) + (spread ? "-spread" : "") + ".dat";
  if (std::filesystem::exists(path)) return path;
  std::vector<uint8_t> bytes(static_cast<size_t>(records) * kRecordSize, 0);
  for (int i = 0; i < records; ++i) {
    uint8_t* r = bytes.data() + static_cast<size_t>(i) * kRecordSize;
    PutSlot(r, "Imie" + std::to_string(i));
    PutSlot(r + 256, "Nazwisko" + std::to_string(i));
    PutSlot(r + 512, i % 2 ? "Ps" + std::to_string(i) : "");
    bool inMonth = i % (records / kInMonth) == records / kInMonth / 2;
    uint16_t day = static_cast<uint16_t>(i % 28 + 1);
    uint16_t month =
        inMonth ? kMonth : static_cast<uint16_t>(i % 11 + (i % 11 + 1 >= kMonth ? 2 : 1));
    if (spread) month = static_cast<uint16_t>(i / 28 % 12 + 1);
    r[768] = static_cast<uint8_t>(day);
    r[770] = static_cast<uint8_t>(month);
    r[772] = static_cast<uint8_t>(1990 & 0xFF);
    r[773] = static_cast<uint8_t>(1990 >> 8);
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  return path;
}

void Start() {
  folder = MakeScratchFolder("month");
  OpenHeadlessScreen();
  viewMonth = kMonth;
  viewYear = kYear;
}

void UseFile(const std::string& path) { BindBirthdayFile(path.c_str()); }

std::vector<uint8_t> Canvas() {
  return std::vector<uint8_t>(FramePixels(), FramePixels() + FrameWidth() * FrameHeight());
}

// --- the benchmarks

void BM_Redraw(benchmark::State& state) {
  UseFile(DataFile(static_cast<int>(state.range(0))));
  for (auto _ : state) DrawMonth();
}

// A twelfth of the file in the month: most lines fall below the canvas and are clipped.
void BM_RedrawSpread(benchmark::State& state) {
  UseFile(DataFile(static_cast<int>(state.range(0)), true));
  for (auto _ : state) DrawMonth();
}

void BM_RedrawRecordByRecord(benchmark::State& state) {
  UseFile(DataFile(static_cast<int>(state.range(0))));
  for (auto _ : state) DrawMonthRecordByRecord();
}

// The drawing alone: an empty file, so nothing but the grid and the day numbers.
void BM_DrawingOnly(benchmark::State& state) {
  UseFile(DataFile(0));
  for (auto _ : state) DrawMonth();
}

// Its parts: the clear, the 31 day numbers in the stroked font, the block pass.
void BM_ClearDevice(benchmark::State& state) {
  for (auto _ : state) ClearDevice();
}

void BM_DayNumbers(benchmark::State& state) {
  for (auto _ : state)
    for (uint16_t day = 1; day <= 31; ++day) {
      SetTextStyle(SmallFont, HorizDir, day % 5 == 0 ? 7 : 5);
      OutTextXY(static_cast<int16_t>(175 + 62 * (day % 7 + 1)),
                static_cast<int16_t>(125 + 46 * (day / 7)), NumberToText(day));
    }
}

void BM_BirthdayLine(benchmark::State& state) {
  SetTextStyle(SmallFont, HorizDir, 3);
  ShortText line = MakeText("15 - Urodziny Jan \"Janek\" Kowalski");
  for (auto _ : state) OutTextXY(10, 30, line);
}

void BM_BlockPass(benchmark::State& state) {
  UseFile(DataFile(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    OpenBirthdayFile(At(kSiteMonthOpen));
    benchmark::DoNotOptimize(HoldMonth(kMonth, 30));
    CloseBirthdayFile(At(kSiteMonthClose));
  }
}

BENCHMARK(BM_Redraw)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawSpread)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawRecordByRecord)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK(BM_DrawingOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClearDevice)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DayNumbers)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BirthdayLine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlockPass)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Keeps each run's time so that the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ms;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      ms[run.benchmark_name()] =
          run.GetAdjustedRealTime() * (run.time_unit == benchmark::kMicrosecond ? 1e-3 : 1.0);
    ConsoleReporter::ReportRuns(runs);
  }
};

// Both ways must leave the same canvas, or the race is unfair.
bool SameResult(int records) {
  UseFile(DataFile(records));
  DrawMonth();
  std::vector<uint8_t> fast = Canvas();
  DrawMonthRecordByRecord();
  return fast == Canvas();
}

}  // namespace

int main(int argc, char** argv) {
  Start();
  for (int records : {10000, 100000})
    if (!SameResult(records)) {
      std::fprintf(stderr, "the two drawings differ for %d records\n", records);
      return 1;
    }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char* n : {"10000", "100000"}) {
    double fast = reporter.ms["BM_Redraw/" + std::string(n)];
    double plain = reporter.ms["BM_RedrawRecordByRecord/" + std::string(n) + "/min_time:2.000"];
    if (fast > 0 && plain > 0)
      std::printf("%s records: redraw %.2f ms, record by record %.1f ms, %.0f times faster\n", n,
                  fast, plain, plain / fast);
  }
  std::filesystem::remove_all(folder);
  return 0;
}
