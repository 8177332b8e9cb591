// The keyboard, the speaker, the pause, the clock and the way out, for the screens.
#pragma once

#include <cstdint>

// Blocks for one character; an extended key gives 0, then its scan code on the next call.
// Ends the program with status 255 when Ctrl+Break has been pressed.
uint8_t WaitKey();
void ToneOn(uint16_t frequency);  // 18 Hz or less starts nothing
void ToneOff();
void PauseMs(uint16_t milliseconds);
void TodayDate(uint16_t* year, uint16_t* month, uint16_t* day, uint16_t* weekday);

// Writes to the console (standard output), unbuffered; only ever just before the program ends.
void ConsoleWrite(const char* text);
// Ends the program: traces "Exit N" and hands the status to the device.
[[noreturn]] void ExitProgram(int status);

// The program itself, which app/ defines; each binary's main calls it. It never returns.
int ProgramMain();
