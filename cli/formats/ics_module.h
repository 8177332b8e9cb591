// What the companion and its iCalendar module (solberiantus-ics.so, which alone links
// libical) pass between them. Both are built together, with the same compiler and C++
// runtime, so C++ types cross; the version catches a module left from another build.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

constexpr uint32_t kIcsModuleVersion = 1;
constexpr const char* kIcsModuleFile = "solberiantus-ics.so";
constexpr const char* kIcsModuleEntry = "solberiantus_ics_module";

// One person's event, its dates already chosen by the companion.
struct IcsEventFields {
  const std::string* uid;
  const std::string* summary;  // UTF-8
  int year, month, day;        // DTSTART; DTEND is the next day
  bool lastDayOfFebruary;      // RRULE BYMONTH=2;BYMONTHDAY=-1 (a 29 February birthday)
  time_t stamp;                // DTSTAMP
};

struct IcsModule {
  uint32_t version;
  // The calendar's own lines before its events (head) or after them, CRLF line ends.
  std::string (*shell)(bool head);
  // A VEVENT, CRLF line ends.
  std::string (*event)(const IcsEventFields& fields);
};
