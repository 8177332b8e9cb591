// Writing birthdays as iCalendar: the dates chosen here, the text by the iCalendar module.
#include "cli/formats/ics_write.h"

#include "cli/module_load.h"

static bool LaterThan(const Date& a, const Date& b) {
  if (a.year != b.year) return a.year > b.year;
  if (a.month != b.month) return a.month > b.month;
  return a.day > b.day;
}

Result<IcsWriter> IcsWriter::Load(const Date& today, time_t stamp) {
  Result<const IcsModule*> module =
      LoadModule<IcsModule>(kIcsModuleFile, kIcsModuleEntry, kIcsModuleVersion, "iCalendar");
  if (!module) return module.error();
  return IcsWriter(*module, today, stamp);
}

std::string IcsWriter::Begin() const { return module_->shell(true); }
std::string IcsWriter::End() const { return module_->shell(false); }

std::string IcsWriter::Event(const BirthdayEvent& event) const {
  bool unknownYear = event.year == 0 || LaterThan(Date{event.day, event.month, event.year}, today_);
  int year = unknownYear ? kUnknownYearStart : event.year;
  bool leapDay = event.month == 2 && event.day == 29;
  int day = leapDay && !IsLeapYear(static_cast<int16_t>(year)) ? 28 : event.day;
  return module_->event(
      IcsEventFields{&event.uid, &event.summary, year, event.month, day, leapDay, stamp_});
}
