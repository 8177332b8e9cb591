// One month's birthdays found in the open data file in one reading of it, for the month view.
#pragma once

#include <cstddef>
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

// One day's held birthdays, valid until the next HoldMonth: each starts at names + at[i]
// with its three texts, each a length byte and its characters.
struct HeldDay {
  const uint8_t* names;
  const size_t* at;
  uint32_t count;
};
HeldDay HeldOn(uint8_t day);

// The day's i-th birthday, in file order.
inline HeldNames HeldBirthday(const HeldDay& day, uint32_t i) {
  const uint8_t* first = day.names + day.at[i];
  const uint8_t* last = first + 1 + first[0];
  const uint8_t* nickname = last + 1 + last[0];
  return HeldNames{{first + 1, first[0]}, {last + 1, last[0]}, {nickname + 1, nickname[0]}};
}
