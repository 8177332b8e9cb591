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

// Reads the whole open file once, in blocks, and holds every birthday of the month: each
// whole record whose month is the month drawn and whose day is 1 to lastDay, by day, in
// file order. false when the block scan cannot serve the drawing (a read failed, the file
// is not a whole number of records, or its positions pass 32 bits): nothing is held then.
bool HoldMonth(uint16_t month, uint8_t lastDay);
uint32_t HeldOnDay(uint8_t day);               // the day's birthdays held
HeldNames HeldBirthday(uint8_t day, uint32_t i);  // the day's i-th, in file order
