// Writing birthdays as iCalendar (RFC 5545): one all-day yearly event a person, written by
// the iCalendar module (cli/ics_module.h), which only this writer loads.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "calendar/calendar.h"
#include "cli/formats/ics_module.h"
#include "cli/result.h"

// An unknown year of birth starts the event in this year: a leap year, so that 29 February
// is a real first day, and long before any run of this program.
constexpr uint16_t kUnknownYearStart = 2000;

struct BirthdayEvent {
  std::string summary;  // UTF-8
  std::string uid;
  uint16_t day;
  uint16_t month;
  uint16_t year;  // 0: unknown
};

// Writes a calendar: Begin() once, Event() for each person, End() once; each gives the text
// to write next, with CRLF line ends.
class IcsWriter {
 public:
  // The writer with its module loaded; status 69 when the module is missing or unusable.
  // today decides which years are unknown (0, or a birth later than today); stamp is every
  // event's DTSTAMP.
  static Result<IcsWriter> Load(const Date& today, time_t stamp);

  std::string Begin() const;
  // VEVENT: UID, DTSTAMP, DTSTART;VALUE=DATE, DTEND the next day, RRULE:FREQ=YEARLY (with
  // BYMONTH=2;BYMONTHDAY=-1 for 29 February, which starts on the 28th in a common year),
  // SUMMARY, TRANSP:TRANSPARENT.
  std::string Event(const BirthdayEvent& event) const;
  std::string End() const;

 private:
  IcsWriter(const IcsModule* module, const Date& today, time_t stamp)
      : module_(module), today_(today), stamp_(stamp) {}

  const IcsModule* module_;
  Date today_;
  time_t stamp_;
};
