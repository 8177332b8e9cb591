// The month view: a Monday-first calendar grid of one month, with that month's birthdays
// listed in the left margin and their day numbers marked large in light red.
//
// Design note. The old program found each day's birthdays by reading the whole file, record
// by record, once for every day of the month. The drawing here makes the same calls in the
// same order, but finds the records with the block scan (store/month_scan.h): a pass or two
// over the file per drawing, then only the matching records are read. What the block scan
// cannot serve (a failed read, a file that is not whole records, one day with more
// birthdays than it holds) is scanned record by record as before, so every failure comes
// at the same record and the same moment; workRecord is left as the last day's scan left it.
#include "app/activities.h"
#include "app/file_sites.h"
#include "app/month_view.h"
#include "app/state.h"
#include "calendar/calendar.h"
#include "calendar/convert.h"
#include "screen/screen.h"
#include "store/month_scan.h"

static constexpr int16_t kNormalSize = 5;
static constexpr int16_t kLineSize = 3;
static constexpr int16_t kMarkedSize = 7;
static constexpr int16_t kMonthBannerWidth = 160;  // the month's title is longer than the program's

// A blank, or a blank, the nickname in double quotes and a blank.
static ShortText NicknamePart(const ShortText& nickname) {
  if (nickname.length == 0) return MakeText(" ");
  return Join(Join(MakeText(" \""), nickname), "\" ");
}

// «15 - Urodziny Jan "Janek" Kowalski», the nickname part already in the record.
static ShortText BirthdayLine(uint16_t dayNumber, const BirthdayRecord& record) {
  ShortText line = Join(NumberToText(dayNumber), " - Urodziny ");
  line = Join(line, record.firstName);
  line = Join(line, record.nickname);
  return Join(line, record.lastName);
}

// Month and day compared as whole numbers; the year plays no part.
static bool FallsOn(const BirthdayRecord& record, uint16_t dayNumber) {
  return record.month == viewMonth && record.day == dayNumber;
}

// The birthday line of workRecord, and the style that marks the day's number.
static void DrawBirthday(uint16_t dayNumber, uint16_t* lineCount) {
  SetTextStyle(SmallFont, HorizDir, kLineSize);
  SetColor(kBlue);
  workRecord.nickname = NicknamePart(workRecord.nickname);
  // Kept on purpose: the line's y is 16-bit, so past 6553 lines it wraps like the old one.
  OutTextXY(10, Wrap16(10 * *lineCount + 10), BirthdayLine(dayNumber, workRecord));
  ++*lineCount;
  SetTextStyle(SmallFont, HorizDir, kMarkedSize);
  SetColor(kLightRed);
}

// The old program's scan of one day: every record from the first, into workRecord.
static void ScanDayByRecord(uint16_t dayNumber, uint16_t* lineCount) {
  while (!AtEndOfFile(At(kSiteMonthEnd))) {
    ReadRecord(&workRecord, At(kSiteMonthRead));
    if (FallsOn(workRecord, dayNumber)) DrawBirthday(dayNumber, lineCount);
  }
}

// The same from the held matches: only the day's own records are read.
static void DrawHeldDay(uint16_t dayNumber, uint16_t* lineCount) {
  if (DayMatches(static_cast<uint8_t>(dayNumber)) == 0) return;
  for (uint32_t i = 0; i < HeldMatches(); ++i) {
    if (HeldDay(i) != dayNumber) continue;
    SeekRecord(HeldPlace(i), At(kSiteMonthRewind));
    ReadRecord(&workRecord, At(kSiteMonthRead));
    if (FallsOn(workRecord, dayNumber)) DrawBirthday(dayNumber, lineCount);
  }
}

// After a held last day: workRecord as the record scan leaves it, the file's last record
// with its nickname part when that record was a birthday of the day.
static void LeaveLastRecord(uint16_t lastDay) {
  if (RecordsInFile() == 0) return;  // an empty file reads nothing
  SeekRecord(RecordsInFile() - 1, At(kSiteMonthRewind));
  ReadRecord(&workRecord, At(kSiteMonthRead));
  if (FallsOn(workRecord, lastDay)) workRecord.nickname = NicknamePart(workRecord.nickname);
}

void DrawMonth() {
  ClearDevice();
  SetColor(kBlue);
  SetTextStyle(SmallFont, HorizDir, kNormalSize);
  DrawBanner(Wrap16(centerX + 100), kHeaderY, kBannerRadius, kMonthBannerWidth);
  OutTextXY(Wrap16(centerX + 40), 25,
            Join(Join(MonthName(viewMonth), " "), NumberToText(viewYear)));
  int16_t maxX = GetMaxX();
  int16_t maxY = GetMaxY();
  int16_t rowPitch = Wrap16((maxY - 200) / 6);
  int16_t columnWidth = Wrap16((maxX - 200) / 7);
  for (int16_t i = 0; i <= 6; ++i) {
    int16_t y = Wrap16(Wrap16(rowPitch * i) + 100);
    Line(200, y, maxX, y);
  }
  for (int16_t i = 0; i <= 7; ++i) {
    int16_t x = Wrap16(Wrap16(columnWidth * i) + 200);
    Line(x, 100, x, Wrap16(maxY - 100));
  }
  int16_t firstWeekday = DayOfWeek(Date{1, viewMonth, viewYear});
  if (firstWeekday == 0) firstWeekday = 7;  // Sunday stands last
  int16_t gridRow = 0;
  uint16_t lineCount = 0;
  OpenBirthdayFile(At(kSiteMonthOpen));
  uint8_t lastDay = DaysInMonth(static_cast<uint8_t>(viewMonth), Wrap16(viewYear));
  bool blocks = true;     // the block scan serves; once it cannot, every later day is by record
  bool dayHeld = false;
  int16_t lastCell = Wrap16(lastDay + firstWeekday - 1);
  for (int16_t cellIndex = firstWeekday; cellIndex <= lastCell; ++cellIndex) {
    uint16_t dayNumber = static_cast<uint16_t>(cellIndex - firstWeekday + 1);
    SeekRecord(0, At(kSiteMonthRewind));
    SetColor(kBlue);
    SetTextStyle(SmallFont, HorizDir, kNormalSize);
    if (blocks && (dayNumber == 1 || dayNumber > LastDayHeld()))
      blocks = HoldDaysFrom(viewMonth, static_cast<uint8_t>(dayNumber), lastDay);
    dayHeld = blocks && dayNumber <= LastDayHeld();
    if (dayHeld)
      DrawHeldDay(dayNumber, &lineCount);
    else
      ScanDayByRecord(dayNumber, &lineCount);
    int16_t column = Wrap16(cellIndex - 7 * gridRow);
    // the grid lines divide before they multiply, the day's row multiplies first
    OutTextXY(Wrap16(Wrap16(columnWidth * column) + 175),
              Wrap16(Wrap16((maxY - 200) * gridRow) / 6 + 125), NumberToText(dayNumber));
    if (cellIndex % 7 == 0) ++gridRow;
  }
  if (dayHeld) LeaveLastRecord(lastDay);
  CloseBirthdayFile(At(kSiteMonthClose));
}

void ShowMonth() {
  uint16_t day = 0, weekday = 0;
  TodayDate(&viewYear, &viewMonth, &day, &weekday);
  DrawMonth();
  for (;;) {
    uint8_t key = WaitKey();
    if (key == kKeyEnter || key == kKeyEscape) break;
    if (key != kKeyExtended) continue;  // any other character does nothing
    uint8_t scan = WaitKey();           // an extended key is one press
    if (scan == kScanLeft) {
      if (--viewMonth == 0) {
        viewMonth = 12;
        --viewYear;  // wraps modulo 65536
      }
    } else if (scan == kScanRight) {
      if (++viewMonth == 13) {
        viewMonth = 1;
        ++viewYear;
      }
    } else {
      continue;  // other extended keys do nothing
    }
    DrawMonth();
  }
  SetTextStyle(SmallFont, HorizDir, kNormalSize);
}
