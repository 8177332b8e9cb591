// The program entry: start-up, the intro, the main menu loop, the info screen and leaving.
#include "app/activities.h"
#include "app/state.h"
#include "platform/work_folder.h"
#include "screen/animation.h"
#include "screen/menu.h"
#include "screen/screen.h"

enum MainItem : int16_t { kItemMonth = 1, kItemList, kItemCalculator, kItemInfo, kItemLeave };

static void FillMainMenu() {
  menuItems.slot[kItemMonth] = MakeText("Pokaz urodziny");
  menuItems.slot[kItemList] = MakeText("Edytuj spis urodzin");
  menuItems.slot[kItemCalculator] = MakeText("Kalkulator dat");
  menuItems.slot[kItemInfo] = MakeText("Informacje");
  menuItems.slot[kItemLeave] = MakeText("Wyjscie");
}

static void ShowInfo() {
  ClearDevice();
  SetColor(kBlue);
  OutTextXY(Wrap16(centerX - 40), Wrap16(centerY - 40), MakeText("Autor : Jan Nowak kl 1A"));
  OutTextXY(Wrap16(centerX - 40), centerY, MakeText("Wersja : 1.0"));
  SetColor(kRed);
  OutTextXY(Wrap16(centerX - 40), Wrap16(centerY + 40), MakeText("wroc"));
  // Kept on purpose: one character ends the screen, so an arrow's scan code goes on to the menu.
  WaitKey();
}

void OpenScreen() {
  int16_t driver = Detect;
  int16_t mode = 0;
  InitGraph(&driver, &mode, MakeText("bgi"));  // its outcome shows at the first drawing call
  SetBkColor(kWhite);
  SetColor(kBlue);
  ClearDevice();
  SetTextStyle(SmallFont, HorizDir, 5);
  centerX = Wrap16(GetMaxX() / 2);
  centerY = Wrap16(GetMaxY() / 2);
}

int ProgramMain() {
  HoldWorkFolder();  // one window per list: a second one ends here with 75
  BindBirthdayFile(kListFileName);
  OpenScreen();
  PlayIntro();
  for (;;) {
    FillMainMenu();
    choice = ShowMenu(5, menuItems);
    switch (choice) {
      case kItemMonth: ShowMonth(); break;
      case kItemList: ListMaintenance(); break;
      case kItemCalculator: DateCalculator(); break;
      case kItemInfo: ShowInfo(); break;
      case kItemLeave:
        PlayFarewell();
        ExitProgram(0);  // graphics stays as it is: the circles remain on the screen
      default: break;
    }
  }
}
