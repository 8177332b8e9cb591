// Stable identifiers for the list's entries: the same list gives the same ones every time,
// and two identical entries still get different ones.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "record/record.h"

// Hands out, entry by entry in the list's order, urn:uuid: identifiers (UUID version 8):
// the first 64 bits a hash of the entry's texts and date, the last 48 its occurrence
// among entries with that hash so far (1 for the first).
class EntryUids {
 public:
  std::string Next(const BirthdayRecord& record);

 private:
  std::unordered_map<uint64_t, uint64_t> seen_;  // hash -> entries with it so far
};
