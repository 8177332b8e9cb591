// The program entry and the activities reached from the main menu.
#pragma once

#include <cstdint>

// Start-up's screen part: graphics opened, blue on white, the small font at size 5, the centre.
void OpenScreen();

void ShowMonth();
int16_t BrowseBirthdays();
void ListMaintenance();
void DateCalculator();
