// One month's birthdays found in the open data file with a few large reads, for the month view.
#pragma once

#include <cstdint>

// Matches held at once (80 KB): a twelfth of a 100,000-record list fits in one pass; a
// month with more is taken in turns of whole days.
constexpr uint32_t kHeldMatchMax = 16384;

// Holds the matches of firstDay and of as many following days up to lastDay as fit, reading
// the whole file in blocks; firstDay 1 starts a drawing afresh and counts the file again.
// When firstDay alone has more matches than fit, nothing is held (lastHeld < firstDay).
// false when the block scan cannot serve this drawing: a read failed, the file is not a
// whole number of records, or it changed between passes; nothing is held then.
bool HoldDaysFrom(uint16_t month, uint8_t firstDay, uint8_t lastDay);

// What the passes found, for one drawing of one month. A match is a whole record whose month
// is the month drawn and whose day is 1 to the month's last day.
uint32_t RecordsInFile();          // whole records in the file
uint32_t DayMatches(uint8_t day);  // matches of the day in the whole file
uint8_t LastDayHeld();             // the days held end here; before firstDay when none are
uint32_t HeldMatches();            // matches held
uint32_t HeldPlace(uint32_t i);    // their places in the file, in file order
uint8_t HeldDay(uint32_t i);       // and their days
