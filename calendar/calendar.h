// Calendar arithmetic on 16-bit dates: leap years, month lengths, weekdays, day counts, names.
#pragma once

#include <cstdint>

#include "record/short_text.h"

struct Date {
  uint16_t day;
  uint16_t month;
  uint16_t year;
};

bool IsLeapYear(int16_t year);                     // a stored year of 32768 or more reads negative
uint8_t DaysInMonth(uint8_t month, int16_t year);  // 28 to 31
// Whether the date is one that the calendar has: month 1 to 12 and day 1 to the month's
// length in that year, by the Gregorian rule on the year as the number it is (unlike
// IsLeapYear's signed reading). Year 0 means "unknown", and then 29 February exists.
bool DateExists(uint16_t day, uint16_t month, uint16_t year);
uint8_t DayOfWeek(const Date& date);                          // 0 Sunday to 6 Saturday
uint16_t DaysBetween(const Date& first, const Date& second);  // DayDistance, capped at 65535
// The whole count of days between the two dates, whatever their order (up to 26 million).
uint32_t DayDistance(const Date& first, const Date& second);

extern const ShortText kWeekdayNames[7];  // index 0 is Sunday
extern const ShortText kMonthNames[13];   // 1 to 12; entry 0 is not a month
// The name the screens show for any stored month, 1 to 12 or not.
const ShortText& MonthName(uint16_t month);
