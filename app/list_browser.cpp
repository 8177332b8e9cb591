// The list browser: the data file as a 20-row table that scrolls by one record at its
// top and bottom rows; Enter gives the highlighted record's number, Escape gives -1.
#include "app/activities.h"
#include "app/file_sites.h"
#include "calendar/convert.h"
#include "screen/screen.h"

static constexpr uint8_t kRows = 20;
static constexpr int32_t kLargestNumber = 32767;  // the result is a signed 16-bit number

static int16_t NameColumnWidth() { return Wrap16((GetMaxX() - 175) / 3); }
static int16_t RowPitch() { return Wrap16((GetMaxY() - 100) / 20); }

static void DrawListHeader() {
  int16_t width = NameColumnWidth();
  int16_t maxX = GetMaxX();
  int16_t maxY = GetMaxY();
  DrawScreenHeader();
  OutTextXY(10, 100, MakeText("Imie"));
  Line(width, 100, width, maxY);
  OutTextXY(Wrap16(width + 10), 100, MakeText("Nazwisko"));
  // Kept on purpose: twice the rounded-down width, 308 rather than 309 on 640 x 480.
  int16_t second = Wrap16(2 * width);
  Line(second, 100, second, maxY);
  OutTextXY(Wrap16(second + 10), 100, MakeText("Pseudonim"));
  Line(Wrap16(maxX - 175), 100, Wrap16(maxX - 175), maxY);
  OutTextXY(Wrap16(maxX - 165), 100, MakeText("D"));
  Line(Wrap16(maxX - 125), 100, Wrap16(maxX - 125), maxY);
  OutTextXY(Wrap16(maxX - 115), 100, MakeText("M"));
  Line(Wrap16(maxX - 75), 100, Wrap16(maxX - 75), maxY);
  OutTextXY(Wrap16(maxX - 65), 100, MakeText("R"));
  int16_t pitch = RowPitch();
  for (int16_t i = 0; i <= 20; ++i) {
    int16_t y = Wrap16(pitch * i + 100);
    Line(0, y, maxX, y);
  }
}

static void DrawRow(uint16_t number, int16_t y, const BirthdayRecord& record) {
  int16_t width = NameColumnWidth();
  int16_t maxX = GetMaxX();
  OutTextXY(10, y, Join(Join(NumberToText(number), ") "), record.firstName));
  OutTextXY(Wrap16(width + 10), y, record.lastName);
  OutTextXY(Wrap16(2 * width + 10), y, record.nickname);
  OutTextXY(Wrap16(maxX - 165), y, NumberToText(record.day));
  OutTextXY(Wrap16(maxX - 115), y, NumberToText(record.month));
  OutTextXY(Wrap16(maxX - 65), y, NumberToText(record.year));
}

int16_t BrowseBirthdays() {
  uint8_t rowsShown = kRows;
  uint8_t highlightRow = 1;
  uint16_t windowStart = 0;
  DrawListHeader();
  OpenBirthdayFile(At(kSiteBrowseOpen));
  int16_t rowPitch = RowPitch();
  BirthdayRecord record{};
  bool anyShown = false;
  uint8_t key;
  do {
    uint8_t passRows = rowsShown;
    anyShown = false;
    // Kept on purpose: the rows are drawn over themselves without a clear; only the colours change.
    for (uint8_t r = 1; r <= passRows; ++r) {
      SetColor(r == highlightRow ? kRed : kBlue);
      // At the position the previous row left: just past its record, or record 0.
      if (AtEndOfFile(At(kSiteBrowseEnd))) continue;
      SeekRecord(static_cast<uint32_t>(windowStart + r - 1), At(kSiteBrowseSeek));
      ReadRecord(&record, At(kSiteBrowseRead));
      DrawRow(static_cast<uint16_t>(windowStart + r), Wrap16(r * rowPitch + 100), record);
      rowsShown = r;
      anyShown = true;
    }
    // Kept on purpose: one character at a time, so a typed capital P or H moves like its arrow.
    key = WaitKey();
    if (key == kScanDown) {
      if (highlightRow < rowsShown) {
        ++highlightRow;
      } else if (highlightRow == kRows && windowStart + kRows + 1 <= kLargestNumber) {
        // Mended: the window stops at 32767, so no number returned wraps to a record that does not exist.
        SeekRecord(static_cast<uint32_t>(windowStart + kRows), At(kSiteBrowseProbeSeek));
        if (!AtEndOfFile(At(kSiteBrowseProbeEnd))) {
          ++windowStart;
          DrawListHeader();
        }
      }
    }
    if (key == kScanUp) {
      if (highlightRow >= 2) {
        --highlightRow;
      } else if (windowStart > 0) {
        --windowStart;
        DrawListHeader();
      }
    }
    SeekRecord(0, At(kSiteBrowseRewind));
  } while (key != kKeyEnter && key != kKeyEscape);
  CloseBirthdayFile(At(kSiteBrowseClose));
  if (key == kKeyEscape) return -1;
  // Mended: Enter on an empty list is a cancelled choice, so no missing record is read (error 100).
  if (!anyShown) return -1;
  return Wrap16(windowStart + highlightRow);
}
