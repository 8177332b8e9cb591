// One month's birthdays found in the open data file in one reading of it, for the month view.
#pragma once

#include <cstdint>

// A held birthday's names, each its characters and their count.
struct HeldText {
  const uint8_t* chars;
  uint8_t length;
};

struct HeldNames {
  HeldText firstName;
  HeldText lastName;
  HeldText nickname;
};

// What one pass over the file served.
struct MonthPass {
  bool whole;       // the whole file: day 1 is drawn and the month's other days are held
  uint32_t served;  // otherwise the records looked at before the pass stopped (nothing is held)
};

// Looks at the whole open file once, at every whole record whose month is the month drawn
// and whose day is 1 to lastDay (lastDay at least 1). Each birthday of day 1 goes
// to drawFirstDay as it is found, in file order; those of the later days are held, by day, in
// file order. The pass stops, holding nothing, where the block scan cannot serve the drawing:
// a read fails, the file is not a whole number of records, its positions pass 32 bits, or the
// held names pass the memory. Day 1's birthdays among the served records have been drawn then.
MonthPass HoldMonth(uint16_t month, uint8_t lastDay, void (*drawFirstDay)(const HeldNames& names));
uint32_t HeldOnDay(uint8_t day);                  // the day's birthdays held: none for day 1
HeldNames HeldBirthday(uint8_t day, uint32_t i);  // the day's i-th, in file order
