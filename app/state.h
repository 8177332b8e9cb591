// The program-wide state that the activities share; all of it starts zeroed.
#pragma once

#include <cstdint>

#include "calendar/calendar.h"
#include "screen/menu.h"
#include "store/birthday_file.h"

extern int16_t choice;
extern MenuItems menuItems;
extern ShortText inputBuffer1;
extern ShortText inputBuffer2;
extern ShortText inputBuffer3;
extern BirthdayRecord workRecord;
extern uint16_t viewMonth;
extern uint16_t viewYear;
extern Date firstDate;
extern Date secondDate;
