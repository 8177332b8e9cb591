// A person as add and edit take one from the command line: names typed in UTF-8 and a
// birthday, checked before anything is changed.
#pragma once

#include <string>
#include <string_view>

#include "calendar/calendar.h"
#include "cli/result.h"
#include "record/record.h"

// --born's value: YYYY-MM-DD (a year from 1 to 9999), or --MM-DD when the year is not known,
// which is stored as year 0, as the window's editor keeps an unknown year. Another form, or
// a date that no calendar has (31 April, 29 February of a common year; 29 February with no
// year is fine): a usage error (64) that says why.
Result<Date> ParseBorn(std::string_view text);

// Which text of a record a typed name is: it names the text in messages.
enum class NameField { kFirst, kLast, kNick };

// A name typed in UTF-8 as the list's ISO-8859-2 bytes, as the import writes a contact's: a
// letter the set lacks as the nearest one it has ("Åsa" as "Asa"), anything else as "?", a
// control character as a blank. note says so when that happened (empty otherwise). More
// than 255 bytes, which no record holds: a usage error (64).
struct TypedName {
  ShortText text;
  std::string note;
};
Result<TypedName> ParseTypedName(NameField field, std::string_view utf8);

// A record with no name at all, which the list would show as an empty row: a usage error.
Status RequireSomeName(const BirthdayRecord& record);
