// The dates the companion goes by: today from the system clock, and the days it takes as
// real.
#include "cli/reminders/reminder_dates.h"

#include <ctime>

Date SystemToday() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return Date{static_cast<uint16_t>(local.tm_mday), static_cast<uint16_t>(local.tm_mon + 1),
              static_cast<uint16_t>(local.tm_year + 1900)};
}

bool IsRealDate(uint16_t day, uint16_t month) { return DateExists(day, month, 0); }
