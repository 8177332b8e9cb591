// List maintenance: the submenu that adds, edits and deletes entries, and the
// eight-item record editor that saves them.
#include "app/activities.h"
#include "app/state.h"
#include "calendar/calendar.h"
#include "calendar/convert.h"
#include "screen/edit_text.h"
#include "screen/menu.h"
#include "screen/screen.h"
#include "store/birthday_file.h"

static constexpr uint16_t kSavingNoticeMs =
    400;  // the notice stands this long before the file opens

enum EditorItem : int16_t {
  kEditFirstName = 1,
  kEditLastName,
  kEditNickname,
  kEditDay,
  kEditMonth,
  kEditYear,
  kEditOk,
  kEditCancel
};

// "ń" is the byte 0xF1 in these texts.
static constexpr char kChangeFirstName[] = "Zmie\xF1 imie : ";
static constexpr char kChangeLastName[] = "Zmie\xF1 nazwisko : ";
static constexpr char kEnterDay[] = "Podaj dzie\xF1";

static void FillEditorMenu(const BirthdayRecord& entry) {
  menuItems.slot[kEditFirstName] = Join(MakeText(kChangeFirstName), entry.firstName);
  menuItems.slot[kEditLastName] = Join(MakeText(kChangeLastName), entry.lastName);
  menuItems.slot[kEditNickname] = Join(MakeText("Zmien pseudonim : "), entry.nickname);
  menuItems.slot[kEditDay] = Join(MakeText("Zmien dzien : "), NumberToText(entry.day));
  menuItems.slot[kEditMonth] = Join(MakeText("Zmien miesiac : "), MonthName(entry.month));
  menuItems.slot[kEditYear] = Join(MakeText("Zmien rok : "), NumberToText(entry.year));
  menuItems.slot[kEditOk] = MakeText("OK");
  menuItems.slot[kEditCancel] = MakeText("Anuluj");
}

static void EditTextField(ShortText* field, const char* prompt) {
  inputBuffer1 = *field;
  EditText(centerX, centerY, &inputBuffer1, MakeText(prompt));
  *field = inputBuffer1;
}

static void EditNumberField(uint16_t* field, const char* prompt) {
  inputBuffer1 = NumberToText(*field);
  EditText(centerX, centerY, &inputBuffer1, MakeText(prompt));
  *field = TextToNumber(&inputBuffer1);
}

static void EditBirthday(BirthdayRecord entry, bool editing, uint16_t recordIndex) {
  for (;;) {
    FillEditorMenu(entry);
    choice = ShowMenu(8, menuItems);
    switch (choice) {
      case kEditFirstName: EditTextField(&entry.firstName, "Podaj Imie"); break;
      case kEditLastName: EditTextField(&entry.lastName, "Podaj nazwisko"); break;
      case kEditNickname: EditTextField(&entry.nickname, "Podaj pseudonim"); break;
      case kEditDay: EditNumberField(&entry.day, kEnterDay); break;
      case kEditMonth: EditNumberField(&entry.month, "Podaj miesiac(liczba)"); break;
      case kEditYear: EditNumberField(&entry.year, "Podaj rok"); break;
      case kEditOk:
        ClearDevice();
        // Kept on purpose: no colour of its own; the menu left blue, as "Anuluj" was drawn last.
        OutTextXY(centerX, Wrap16(centerY - 40), MakeText("Zapisywanie ..."));
        PauseMs(kSavingNoticeMs);
        if (editing)
          OverwriteRecordAt(recordIndex, entry);
        else
          AppendRecord(entry);
        return;
      case kEditCancel: return;
    }
  }
}

void ListMaintenance() {
  for (;;) {
    menuItems.slot[1] = MakeText("Dodaj urodziny");
    menuItems.slot[2] = MakeText("Edytuj urodziny");
    menuItems.slot[3] = MakeText("Usun urodziny");
    menuItems.slot[4] = MakeText("Wroc");
    choice = ShowMenu(4, menuItems);
    if (choice == 1) {
      workRecord = BirthdayRecord{};
      workRecord.day = 1;
      workRecord.month = 1;
      workRecord.year = 0;
      EditBirthday(workRecord, false, 0);
    } else if (choice == 2) {
      choice = BrowseBirthdays();
      if (choice != -1) {
        ReadRecordAt(static_cast<uint32_t>(choice - 1), &workRecord);
        EditBirthday(workRecord, true, static_cast<uint16_t>(choice - 1));
      }
    } else if (choice == 3) {
      choice = BrowseBirthdays();
      // Kept on purpose: no confirmation and no message; the record goes as soon as it is chosen.
      if (choice != -1) DeleteRecordAt(static_cast<uint32_t>(choice - 1), &workRecord);
    } else if (choice == 4) {
      return;
    }
  }
}
