// The dates the companion goes by: today from the system clock, and the days it takes as
// real.
#pragma once

#include <cstdint>

#include "calendar/calendar.h"
#include "record/record.h"

// The local date of the system clock.
Date SystemToday();

// A date that a calendar has: month 1 to 12, day 1 to the month's last. 29 February is
// always real, whatever the year: it is reminded on 28 February (or 1 March) in common years.
bool IsRealDate(uint16_t day, uint16_t month);
inline bool IsRealDate(const BirthdayRecord& record) {
  return IsRealDate(record.day, record.month);
}
