// The coming birthdays of a list: which fall from a day through N days later, in what
// order, and the lines that upcoming and remind show for them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/calendar.h"
#include "cli/contact.h"
#include "cli/options.h"
#include "cli/result.h"

// Where 29 February is reminded in a common year.
enum class LeapDay { kFeb28, kMar1 };

constexpr long kMostDays = 366;  // --days runs from 0 (today only) to a whole leap year

// What to look for: the list, the first day, how many days after it, the leap-day rule.
struct ComingQuery {
  std::string path;
  Date today;
  uint16_t days;
  LeapDay leapDay;
};

// The options that upcoming and remind share.
extern const OptionSpec kComingOptions[4];  // --days --date --leap-day --file
// The query from parsed options; a bad --days, --date or --leap-day is a usage error.
Result<ComingQuery> MakeComingQuery(const ParsedOptions& options, long defaultDays);

// The first day on or after today on which day.month is celebrated (a real date).
Date ComingBirthday(uint16_t day, uint16_t month, const Date& today, LeapDay leapDay);

struct ComingEntry {
  Date date;                // the coming birthday
  uint16_t days;            // from today
  uint32_t number;          // the place in the window's list, from 1
  ContactFields person;     // the names in UTF-8, the date and year as stored (0: unknown)
  std::optional<int> age;   // none when the year is unknown or later than the birthday
};

struct ComingList {
  std::vector<ComingEntry> entries;  // by date, then by place in the list
  uint32_t badDates = 0;             // records left out for a date no calendar has
};

// Reads the list once, keeping only what falls in the query's days; the trailing-bytes
// and left-out-dates warnings go to standard error.
Result<ComingList> FindComing(const ComingQuery& query);

// "kończy 22 lata": the age with its Polish plural.
std::string AgeText(int age);
// "dziś", "jutro", or the weekday and DD.MM ("piątek 27.12").
std::string WhenText(const ComingEntry& entry);
// One line for each entry, without the line break: the when padded to the widest of the
// list, two blanks, the name, and the age when known.
std::vector<std::string> ComingLines(const ComingList& list);
// The lines on standard output; on a terminal, today's stand out in bold.
Status PrintComingLines(const ComingList& list);
// Text on standard output, flushed; a failure to write is an I/O error (74).
Status WriteOut(std::string_view text);
