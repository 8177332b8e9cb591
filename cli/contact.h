// A person as the outside formats carry one: UTF-8 texts and a birthday whose year may be
// unknown. The vCard and CSV readers and writers, and the sync, meet here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The product identifier that every file written here carries (PRODID).
constexpr std::string_view kProductId = "-//solberiantus//NONSGML solberiantus-cli//PL";

struct ContactFields {
  std::string firstName;  // UTF-8
  std::string lastName;
  std::string nickname;
  uint16_t day = 0;
  uint16_t month = 0;
  uint16_t year = 0;  // 0: unknown

  bool operator==(const ContactFields&) const = default;
};

// A year that the formats' four-digit dates can carry; 0 and years past 9999 cannot.
inline bool HasKnownYear(const ContactFields& person) {
  return person.year != 0 && person.year <= 9999;
}

// The birthday as an ISO 8601 date, the fields joined by separator ("" or "-"): YYYYMMDD
// or YYYY-MM-DD, and --MMDD or --MM-DD when the year is not known.
std::string BirthdayText(const ContactFields& person, std::string_view separator);

struct BirthdayRecord;

// The record's texts in UTF-8 (controls as U+FFFD) and its date as stored, the year
// included even where a calendar would call it unknown: the outside formats carry it back.
ContactFields ContactFromRecord(const BirthdayRecord& record);
