// The program entry and the activities reached from the main menu.
#pragma once

#include <cstdint>

#include "store/birthday_file.h"

int ProgramMain();  // called by the device's main; never returns normally
// Start-up's screen part: graphics opened, blue on white, the small font at size 5, the centre.
void OpenScreen();

void ShowMonth();
void DrawListHeader();
int16_t BrowseBirthdays();
void ListMaintenance();
void EditBirthday(BirthdayRecord entry, bool editing, uint16_t recordIndex);
void DateCalculator();
void ShowInfo();
