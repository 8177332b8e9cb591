// The program-wide state, alive for the whole run and zeroed at start.
#include "app/state.h"

int16_t choice = 0;
MenuItems menuItems{};
ShortText inputBuffer1{};
ShortText inputBuffer2{};
ShortText inputBuffer3{};
BirthdayRecord workRecord{};
uint16_t viewMonth = 0;
uint16_t viewYear = 0;
Date firstDate{};
Date secondDate{};
