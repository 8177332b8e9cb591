// The month view: a Monday-first calendar grid of one month, with that month's birthdays
// listed in the left margin and their day numbers marked large in light red.
//
// Design note. The old program found each day's birthdays by reading the whole file, record
// by record, once for every day of the month. The drawing here makes the same calls in the
// same order, but finds the birthdays with one pass over the file (store/month_scan.h) per
// drawing, whatever the number of birthdays. What the pass cannot serve (a page that cannot
// be read, a file that is not whole records) is scanned record by record as before, so
// every failure comes at the same record and the same moment. The old program also left
// the last record it read in workRecord; nothing reads it there (the list screens fill it
// before every use), so the pass leaves it alone.
#include "app/month_view.h"

#include "app/activities.h"
#include "app/file_sites.h"
#include "app/state.h"
#include "calendar/calendar.h"
#include "calendar/convert.h"
#include "screen/screen.h"
#include "store/month_scan.h"

static constexpr int16_t kNormalSize = 5;
static constexpr int16_t kLineSize = 3;
static constexpr int16_t kMarkedSize = 7;
static constexpr int16_t kMonthBannerWidth = 160;  // the month's title is longer than the program's

static constexpr uint8_t kBlank[] = " ";
static constexpr uint8_t kOpenQuote[] = " \"";
static constexpr uint8_t kCloseQuote[] = "\" ";

// «15 - Urodziny Jan "Janek" Kowalski»: the day's part, the first name, the nickname in
// double quotes between blanks (or one blank), and the last name, cut at 255 characters.
static void DrawBirthday(const ShortText& dayPart, const HeldNames& names, uint16_t* lineCount) {
  SetTextStyle(SmallFont, HorizDir, kLineSize);
  SetColor(kBlue);
  TextPiece pieces[6] = {{dayPart.chars, dayPart.length},
                         {names.firstName.chars, names.firstName.length}};
  int count = 2;
  if (names.nickname.length == 0) {
    pieces[count++] = {kBlank, 1};
  } else {
    pieces[count++] = {kOpenQuote, 2};
    pieces[count++] = {names.nickname.chars, names.nickname.length};
    pieces[count++] = {kCloseQuote, 2};
  }
  pieces[count++] = {names.lastName.chars, names.lastName.length};
  // Kept on purpose: the line's y is 16-bit, so past 6553 lines it wraps like the old one.
  OutTextPiecesXY(10, Wrap16(10 * *lineCount + 10), pieces, count);
  ++*lineCount;
  SetTextStyle(SmallFont, HorizDir, kMarkedSize);
  SetColor(kLightRed);
}

// The old program's scan of one day: every record from the first, into workRecord.
static void ScanDayByRecord(uint16_t dayNumber, const ShortText& dayPart, uint16_t* lineCount) {
  while (!AtEndOfFile(At(kSiteMonthEnd))) {
    ReadRecord(&workRecord, At(kSiteMonthRead));
    // Month and day compared as whole numbers; the year plays no part.
    if (workRecord.month != viewMonth || workRecord.day != dayNumber) continue;
    const BirthdayRecord& r = workRecord;
    DrawBirthday(dayPart,
                 {{r.firstName.chars, r.firstName.length},
                  {r.lastName.chars, r.lastName.length},
                  {r.nickname.chars, r.nickname.length}},
                 lineCount);
  }
}

// The same from the held birthdays, which the one pass over the file found.
static void DrawHeldDay(uint16_t dayNumber, const ShortText& dayPart, uint16_t* lineCount) {
  HeldDay day = HeldOn(static_cast<uint8_t>(dayNumber));
  for (uint32_t i = 0; i < day.count; ++i) DrawBirthday(dayPart, HeldBirthday(day, i), lineCount);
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
  bool held = lastDay >= 1 && HoldMonth(viewMonth, lastDay);  // otherwise every day by record
  int16_t lastCell = Wrap16(lastDay + firstWeekday - 1);
  for (int16_t cellIndex = firstWeekday; cellIndex <= lastCell; ++cellIndex) {
    uint16_t dayNumber = static_cast<uint16_t>(cellIndex - firstWeekday + 1);
    SeekRecord(0, At(kSiteMonthRewind));
    SetColor(kBlue);
    SetTextStyle(SmallFont, HorizDir, kNormalSize);
    ShortText dayPart = Join(NumberToText(dayNumber), " - Urodziny ");
    if (held)
      DrawHeldDay(dayNumber, dayPart, &lineCount);
    else
      ScanDayByRecord(dayNumber, dayPart, &lineCount);
    int16_t column = Wrap16(cellIndex - 7 * gridRow);
    // the grid lines divide before they multiply, the day's row multiplies first
    OutTextXY(Wrap16(Wrap16(columnWidth * column) + 175),
              Wrap16(Wrap16((maxY - 200) * gridRow) / 6 + 125), NumberToText(dayNumber));
    if (cellIndex % 7 == 0) ++gridRow;
  }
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
