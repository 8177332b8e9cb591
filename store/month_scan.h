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

// Looks at the whole open file once and holds every birthday of the month: each whole
// record whose month is the month drawn and whose day is 1 to lastDay, by day, in file
// order. false when the pass cannot serve the drawing (the file cannot be mapped or a page
// of it read, it is not a whole number of records, its positions pass 32 bits, or the names
// pass the memory): nothing is held then.
bool HoldMonth(uint16_t month, uint8_t lastDay);
uint32_t HeldOnDay(uint8_t day);               // the day's birthdays held
HeldNames HeldBirthday(uint8_t day, uint32_t i);  // the day's i-th, in file order
