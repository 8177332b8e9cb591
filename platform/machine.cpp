// The keyboard, speaker, pause and clock as the screens see them, over the device seam.
//
// WaitKey hands out one character a call: an extended key's scan code waits here for
// the next call. Ctrl+Break (and every signal or window close the device maps to it)
// only raises a flag; WaitKey alone acts on it, so nothing ends the program in the
// middle of a file change.
#include "platform/machine.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/device.h"
#include "platform/graph.h"
#include "platform/trace.h"

static bool scanPending = false;  // the keyboard keeps at most one scan code
static uint8_t pendingScan = 0;

static DevicePicture Picture() { return {FramePixels(), FrameWidth(), FrameHeight()}; }

[[noreturn]] static void ActOnBreak() {
  DeviceDiscardKeys();
  ConsoleWrite("^C\n");
  ExitProgram(255);
}

uint8_t WaitKey() {
  if (DeviceBreakRaised()) ActOnBreak();
  uint8_t c;
  if (scanPending) {
    scanPending = false;
    c = pendingScan;
  } else {
    DevicePresent(Picture());
    DeviceKey key{};
    if (!DeviceNextKey(&key)) ActOnBreak();
    c = key.code;
    if (key.code == 0 && !key.alone) {
      scanPending = true;
      pendingScan = key.scan;
    }
  }
  if (DeviceBreakRaised()) ActOnBreak();
  Trace("WaitKey", c);
  return c;
}

void ToneOn(uint16_t frequency) {
  Trace("ToneOn", frequency);
  if (frequency > 18) DeviceTone(frequency);  // 18 Hz or less starts nothing
}

void ToneOff() {
  Trace("ToneOff");
  DeviceTone(0);
}

void PauseMs(uint16_t milliseconds) {
  Trace("PauseMs", milliseconds);
  if (milliseconds > 0) DevicePause(milliseconds, Picture());
}

// Weekday of a Gregorian date, 0 = Sunday (days since 1970-01-01, a Thursday).
static uint16_t WeekdayOf(int year, int month, int day) {
  int y = year - (month <= 2 ? 1 : 0);
  int era = y / 400;
  int yoe = y - era * 400;
  int mp = (month + 9) % 12;
  int doy = (153 * mp + 2) / 5 + day - 1;
  int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  long days = static_cast<long>(era) * 146097 + doe - 719468;
  return static_cast<uint16_t>(((days % 7) + 11) % 7);
}

void TodayDate(uint16_t* year, uint16_t* month, uint16_t* day, uint16_t* weekday) {
  DeviceToday(year, month, day);
  *weekday = WeekdayOf(*year, *month, *day);
  Trace("TodayDate", *year, *month, *day, *weekday);
}

// Every console text comes just before the program ends.
// Mended: SIGPIPE is ignored, so a standard output nobody reads fails the write, not the exit status.
void ConsoleWrite(const char* text) {
  std::signal(SIGPIPE, SIG_IGN);
  size_t n = std::strlen(text);
  while (n > 0) {
    ssize_t written = write(1, text, n);
    if (written < 0 && errno == EINTR) continue;  // a break signal during the write
    if (written <= 0) return;  // nowhere to report to; the exit status still tells
    text += written;
    n -= static_cast<size_t>(written);
  }
}

void ExitProgram(int status) {
  Trace("Exit", status);
  DeviceExit(status, Picture());
}
