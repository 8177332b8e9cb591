// Writing birthdays as iCalendar with libical.
#include "cli/ics_write.h"

#include <libical/ical.h>

#include <cstdlib>
#include <string_view>

#include "cli/contact.h"

namespace {

// A component, freed however the writing ends.
struct Component {
  icalcomponent* component;
  ~Component() { icalcomponent_free(component); }
  std::string Text() const {
    char* text = icalcomponent_as_ical_string_r(component);
    std::string copy = text == nullptr ? std::string() : std::string(text);
    std::free(text);
    return copy;
  }
};

icaltimetype DateValue(int year, int month, int day) {
  icaltimetype date = icaltime_null_date();
  date.year = year;
  date.month = month;
  date.day = day;
  return date;
}

bool LaterThan(const Date& a, const Date& b) {
  if (a.year != b.year) return a.year > b.year;
  if (a.month != b.month) return a.month > b.month;
  return a.day > b.day;
}

// The calendar's own lines around the events: what libical writes for an empty calendar,
// split where its END line starts.
std::string Shell(bool head) {
  Component calendar{icalcomponent_vanew(ICAL_VCALENDAR_COMPONENT,
                                         icalproperty_new_prodid(std::string(kProductId).c_str()),
                                         icalproperty_new_version("2.0"), nullptr)};
  std::string text = calendar.Text();
  size_t end = text.rfind("END:VCALENDAR");
  return head ? text.substr(0, end) : text.substr(end);
}

}  // namespace

std::string IcsWriter::Begin() const { return Shell(true); }
std::string IcsWriter::End() const { return Shell(false); }

std::string IcsWriter::Event(const BirthdayEvent& event) const {
  bool unknownYear = event.year == 0 || LaterThan(Date{event.day, event.month, event.year}, today_);
  int year = unknownYear ? kUnknownYearStart : event.year;
  bool leapDay = event.month == 2 && event.day == 29;
  int day = leapDay && !IsLeapYear(static_cast<int16_t>(year)) ? 28 : event.day;
  icaltimetype start = DateValue(year, event.month, day);
  icaltimetype end = icaltime_add(start, icaldurationtype_from_int(24 * 60 * 60));

  icalrecurrencetype rule;
  icalrecurrencetype_clear(&rule);
  rule.freq = ICAL_YEARLY_RECURRENCE;
  if (leapDay) {
    // The last day of February: the 29th in leap years, the 28th in the others.
    rule.by_month[0] = 2;
    rule.by_month_day[0] = -1;
  }

  Component vevent{icalcomponent_vanew(
      ICAL_VEVENT_COMPONENT, icalproperty_new_uid(event.uid.c_str()),
      icalproperty_new_dtstamp(icaltime_from_timet_with_zone(stamp_, 0, icaltimezone_get_utc_timezone())),
      icalproperty_new_dtstart(start), icalproperty_new_dtend(end), icalproperty_new_rrule(rule),
      icalproperty_new_summary(event.summary.c_str()),
      icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT), nullptr)};
  return vevent.Text();
}
