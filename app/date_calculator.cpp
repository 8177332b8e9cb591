// The date calculator: two dates, their weekdays, and the number of days between them.
#include "app/activities.h"
#include "app/state.h"
#include "calendar/calendar.h"
#include "calendar/convert.h"
#include "screen/edit_text.h"
#include "screen/menu.h"
#include "screen/screen.h"

// «Zmien date : 1 - Styczen - 1980 (Wtorek)»
static ShortText DateItem(const Date& date) {
  ShortText item = MakeText("Zmien date : ");
  item = Join(item, NumberToText(date.day));
  item = Join(item, " - ");
  item = Join(item, MonthName(date.month));
  item = Join(item, " - ");
  item = Join(item, NumberToText(date.year));
  item = Join(item, " (");
  item = Join(item, kWeekdayNames[DayOfWeek(date)]);
  return Join(item, ")");
}

// The three entry screens, in turn; each field is stored as soon as its screen ends.
static void EnterDate(Date* date) {
  inputBuffer1.length = 0;  // the record editor may have left a name in it
  inputBuffer2.length = 0;
  inputBuffer3.length = 0;
  EditText(centerX, centerY, &inputBuffer1, MakeText("Podaj Dzien"));
  date->day = TextToNumber(&inputBuffer1);
  EditText(centerX, centerY, &inputBuffer2, MakeText("Podaj Miesiac(liczba)"));
  date->month = TextToNumber(&inputBuffer2);
  EditText(centerX, centerY, &inputBuffer3, MakeText("Podaj Rok"));
  date->year = TextToNumber(&inputBuffer3);
}

static void ShowDifference() {
  ClearDevice();
  SetColor(kBlue);
  OutTextXY(Wrap16(centerX - 40), Wrap16(centerY - 40), MakeText("Roznica wynosi"));
  OutTextXY(Wrap16(centerX - 40), centerY,
            Join(NumberToText(DaysBetween(firstDate, secondDate)), " dni"));
  SetColor(kRed);
  OutTextXY(Wrap16(centerX - 40), Wrap16(centerY + 40), MakeText("wroc"));
  // Kept on purpose: one character ends the screen, so an arrow's scan code goes on to the menu.
  WaitKey();
}

void DateCalculator() {
  firstDate = Date{1, 1, 1980};
  secondDate = Date{1, 1, 1980};
  for (;;) {
    menuItems.slot[1] = DateItem(firstDate);
    menuItems.slot[2] = DateItem(secondDate);
    menuItems.slot[3] = MakeText("Oblicz roznice");
    menuItems.slot[4] = MakeText("Wroc");
    choice = ShowMenu(4, menuItems);
    if (choice == 1) EnterDate(&firstDate);
    if (choice == 2) EnterDate(&secondDate);
    if (choice == 3) ShowDifference();
    if (choice == 4) return;
  }
}
