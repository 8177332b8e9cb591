// A person as the outside formats carry one: UTF-8 texts and a birthday whose year may be
// unknown. The vCard and CSV readers and writers, and the sync, meet here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/result.h"
#include "record/record.h"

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

// A person as the list holds them: the three texts as the list's ISO-8859-2 bytes, at most
// 255 each, and the date as stored. The cards carry these bytes exactly.
struct ListPerson {
  std::string firstName;
  std::string lastName;
  std::string nickname;
  uint16_t day = 0;
  uint16_t month = 0;
  uint16_t year = 0;

  bool operator==(const ListPerson&) const = default;
};

inline bool SameTexts(const ListPerson& a, const ListPerson& b) {
  return a.firstName == b.firstName && a.lastName == b.lastName && a.nickname == b.nickname;
}
inline bool HasNoName(const ListPerson& person) {
  return person.firstName.empty() && person.lastName.empty() && person.nickname.empty();
}

ListPerson ListPersonFromRecord(const BirthdayRecord& record);
// The record of the person, each text cut at 255 bytes.
BirthdayRecord RecordFromListPerson(const ListPerson& person);
// The texts in UTF-8 (controls as U+FFFD), the date as it is.
ContactFields ContactFromListPerson(const ListPerson& person);

// A year that the formats' four-digit dates can carry; 0 and years past 9999 cannot.
inline bool HasKnownYear(const ContactFields& person) {
  return person.year != 0 && person.year <= 9999;
}

// The birthday as an ISO 8601 date, the fields joined by separator ("" or "-"): YYYYMMDD
// or YYYY-MM-DD, and --MMDD or --MM-DD when the year is not known.
std::string BirthdayText(const ContactFields& person, std::string_view separator);

// The record's texts in UTF-8 (controls as U+FFFD) and its date as stored, the year
// included even where a calendar would call it unknown: the outside formats carry it back.
ContactFields ContactFromRecord(const BirthdayRecord& record);

// One entry of an outside file read as a contact: the names always, the birthday only
// when the entry can be taken.
struct ContactReading {
  ContactFields contact;
  std::string skipReason;  // why the entry cannot be taken; empty when it can
};

// A name of an outside file as the readers take it: its control characters (C0, DEL, C1)
// dropped, one that parts words (a tab, a line break) as a blank between them, and the
// blanks at either end trimmed.
std::string NameWithoutControls(std::string_view utf8);

// A full name ("Anna Maria Nowak") as the first name and the last: split at its last
// blank; one word is a first name.
void SplitFullName(std::string_view full, ContactFields* contact);

// A birthday in the forms of vCard and ISO 8601: YYYYMMDD, YYYY-MM-DD, --MMDD, --MM-DD,
// each with or without a time part (T...), into contact's day, month and year. The
// placeholder year 1604 means an unknown year (0). False, with contact unchanged, when
// text is none of these or not a real date.
bool ReadIsoBirthday(std::string_view text, ContactFields* contact);

// A date that the list takes as real (IsRealDate: 29 February in any year, as the
// reminders show it on 28 February in common years), with a year of four digits at most.
bool IsRealBirthday(uint16_t day, uint16_t month, uint16_t year);

// The date into contact's day, month and year when it is a real birthday (IsRealBirthday;
// year 0 for an unknown one); false, with contact unchanged, when it is not.
bool SetRealBirthday(int day, int month, int year, ContactFields* contact);

// A contact's texts as the list's ISO-8859-2 bytes (its date as it is), with a line for
// each text that could not be kept as it came (letters transliterated, a text cut at 255
// bytes).
struct ListConversion {
  ListPerson person;
  std::vector<std::string> changes;
};
ListConversion ListPersonFromContact(const ContactFields& contact);

// A contact as a record of the list, its texts in ISO-8859-2, with a line for each text
// that could not be kept as it came (letters transliterated, a text cut at 255 bytes).
// A contact without a real date: status 65.
struct RecordConversion {
  BirthdayRecord record;
  std::vector<std::string> changes;
};
Result<RecordConversion> RecordFromContact(const ContactFields& contact);
