// The month view: a Monday-first calendar grid of one month, with that month's birthdays
// listed in the left margin and their day numbers marked large in light red.
#include "app/activities.h"
#include "app/state.h"
#include "calendar/calendar.h"
#include "calendar/convert.h"
#include "screen/screen.h"

static constexpr int16_t kNormalSize = 5;
static constexpr int16_t kLineSize = 3;
static constexpr int16_t kMarkedSize = 7;

// A blank, or a blank, the nickname in double quotes and a blank.
static ShortText NicknamePart(const ShortText& nickname) {
  if (nickname.length == 0) return MakeText(" ");
  return Join(Join(MakeText(" \""), nickname), "\" ");
}

// «15 - Urodziny Jan "Janek" Kowalski»
static ShortText BirthdayLine(uint16_t dayNumber, const BirthdayRecord& record) {
  ShortText line = Join(NumberToText(dayNumber), " - Urodziny ");
  line = Join(line, record.firstName);
  line = Join(line, record.nickname);
  return Join(line, record.lastName);
}

static void DrawMonth() {
  ClearDevice();
  SetColor(kBlue);
  SetTextStyle(SmallFont, HorizDir, kNormalSize);
  DrawBanner(static_cast<int16_t>(centerX + 100), 40, 20, 160);
  OutTextXY(static_cast<int16_t>(centerX + 40), 25,
            Join(Join(MonthName(viewMonth), " "), NumberToText(viewYear)));
  int16_t maxX = GetMaxX();
  int16_t maxY = GetMaxY();
  for (int16_t i = 0; i <= 6; ++i) {
    int16_t y = static_cast<int16_t>(((maxY - 200) / 6) * i + 100);
    Line(200, y, maxX, y);
  }
  for (int16_t i = 0; i <= 7; ++i) {
    int16_t x = static_cast<int16_t>(((maxX - 200) / 7) * i + 200);
    Line(x, 100, x, static_cast<int16_t>(maxY - 100));
  }
  int16_t firstWeekday = DayOfWeek(Date{1, viewMonth, viewYear});
  if (firstWeekday == 0) firstWeekday = 7;  // Sunday stands last
  int16_t gridRow = 0;
  uint16_t lineCount = 0;
  OpenBirthdayFile(kSiteMonthOpen);
  int16_t lastCell = static_cast<int16_t>(
      DaysInMonth(static_cast<uint8_t>(viewMonth), static_cast<int16_t>(viewYear)) + firstWeekday - 1);
  for (int16_t cellIndex = firstWeekday; cellIndex <= lastCell; ++cellIndex) {
    uint16_t dayNumber = static_cast<uint16_t>(cellIndex - firstWeekday + 1);
    SeekRecord(0, kSiteMonthRewind);
    SetColor(kBlue);
    SetTextStyle(SmallFont, HorizDir, kNormalSize);
    while (!AtEndOfFile(kSiteMonthEnd)) {
      ReadRecord(&workRecord, kSiteMonthRead);
      if (workRecord.month != viewMonth || workRecord.day != dayNumber) continue;
      SetTextStyle(SmallFont, HorizDir, kLineSize);
      SetColor(kBlue);
      workRecord.nickname = NicknamePart(workRecord.nickname);
      // Kept on purpose: the line's y is 16-bit, so past 6553 lines it wraps like the old one.
      OutTextXY(10, static_cast<int16_t>(10 * lineCount + 10), BirthdayLine(dayNumber, workRecord));
      ++lineCount;
      SetTextStyle(SmallFont, HorizDir, kMarkedSize);
      SetColor(kLightRed);
    }
    int16_t column = static_cast<int16_t>(cellIndex - 7 * gridRow);
    OutTextXY(static_cast<int16_t>(((maxX - 200) / 7) * column + 175),
              static_cast<int16_t>(((maxY - 200) * gridRow) / 6 + 125), NumberToText(dayNumber));
    if (cellIndex % 7 == 0) ++gridRow;
  }
  CloseBirthdayFile(kSiteMonthClose);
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
