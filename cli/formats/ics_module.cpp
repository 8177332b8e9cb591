// The iCalendar module: events and the calendar around them, written by libical. Built
// apart from the companion (solberiantus-ics.so) so that only export --format ics loads
// libical and what it brings (ICU among them).
#include "cli/formats/ics_module.h"

#include <libical/ical.h>

#include <cstdlib>
#include <string_view>

#include "cli/formats/contact.h"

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

std::string Event(const IcsEventFields& fields) {
  icaltimetype start = DateValue(fields.year, fields.month, fields.day);
  icaltimetype end = icaltime_add(start, icaldurationtype_from_int(24 * 60 * 60));

  icalrecurrencetype rule;
  icalrecurrencetype_clear(&rule);
  rule.freq = ICAL_YEARLY_RECURRENCE;
  if (fields.lastDayOfFebruary) {
    // The last day of February: the 29th in leap years, the 28th in the others.
    rule.by_month[0] = 2;
    rule.by_month_day[0] = -1;
  }

  Component vevent{icalcomponent_vanew(
      ICAL_VEVENT_COMPONENT, icalproperty_new_uid(fields.uid->c_str()),
      icalproperty_new_dtstamp(
          icaltime_from_timet_with_zone(fields.stamp, 0, icaltimezone_get_utc_timezone())),
      icalproperty_new_dtstart(start), icalproperty_new_dtend(end), icalproperty_new_rrule(rule),
      icalproperty_new_summary(fields.summary->c_str()),
      icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT), nullptr)};
  return vevent.Text();
}

constexpr IcsModule kModule{kIcsModuleVersion, Shell, Event};

}  // namespace

extern "C" __attribute__((visibility("default"))) const IcsModule* solberiantus_ics_module() {
  return &kModule;
}
