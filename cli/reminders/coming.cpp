// The coming birthdays of a list, found in one pass that decodes a record only when its
// date falls in the days asked for.
#include "cli/reminders/coming.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "cli/listfile/list_file.h"
#include "cli/listfile/output_file.h"
#include "cli/listfile/paths.h"
#include "cli/reminders/name_days.h"
#include "cli/reminders/reminder_dates.h"
#include "cli/text/latin2.h"
#include "cli/text/translate.h"
#include "cli/warn.h"
#include "record/record.h"

static constexpr long kMostDays = 366;  // --days runs from 0 (today only) to a whole leap year

const OptionSpec kComingOptions[5] = {
    {"--days", true},      {"--date", true}, {"--leap-day", true},
    {"--name-days", true}, {"--file", true},
};

static bool IsDigits(std::string_view text) {
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return !text.empty();
}

// YYYY-MM-DD, a real date of the years 1 to 9999.
static Result<Date> ParseDate(std::string_view text) {
  Failure bad = UsageError(
      Printf(_("--date takes a date as YYYY-MM-DD, not '%s'"), std::string(text).c_str()));
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return bad;
  std::string_view year = text.substr(0, 4), month = text.substr(5, 2), day = text.substr(8, 2);
  if (!IsDigits(year) || !IsDigits(month) || !IsDigits(day)) return bad;
  Date date{static_cast<uint16_t>(std::stoi(std::string(day))),
            static_cast<uint16_t>(std::stoi(std::string(month))),
            static_cast<uint16_t>(std::stoi(std::string(year)))};
  if (date.year < 1 || date.month < 1 || date.month > 12 || date.day < 1 ||
      date.day > DaysInMonth(static_cast<uint8_t>(date.month), static_cast<int16_t>(date.year)))
    return bad;
  return date;
}

Result<ComingQuery> MakeComingQuery(const ParsedOptions& options, long defaultDays) {
  ComingQuery query{};
  query.days = static_cast<uint16_t>(defaultDays);
  if (options.Has("--days")) {
    Result<long> days = ParseNumber("--days", options.Get("--days"), 0, kMostDays);
    if (!days) return days.error();
    query.days = static_cast<uint16_t>(*days);
  }
  query.today = SystemToday();
  if (options.Has("--date")) {
    Result<Date> date = ParseDate(options.Get("--date"));
    if (!date) return date.error();
    query.today = *date;
  }
  std::string leapDay = options.Get("--leap-day", "feb28");
  if (leapDay == "feb28")
    query.leapDay = LeapDay::kFeb28;
  else if (leapDay == "mar1")
    query.leapDay = LeapDay::kMar1;
  else
    return UsageError(Printf(_("--leap-day takes feb28 or mar1, not '%s'"), leapDay.c_str()));
  Result<std::string> path = ListPath(options.Get("--file"));
  if (!path) return path.error();
  query.path = *path;
  query.noListYet = NoListYet(options.Get("--file"), *path);
  std::string nameDays = options.Get("--name-days", "main");
  if (nameDays == "main")
    query.nameDays = NameDayChoice::kMain;
  else if (nameDays == "all")
    query.nameDays = NameDayChoice::kAll;
  else if (nameDays == "off")
    query.nameDays = NameDayChoice::kOff;
  else
    return UsageError(Printf(_("--name-days takes all, main or off, not '%s'"), nameDays.c_str()));
  if (query.nameDays != NameDayChoice::kOff) {
    Result<std::string> ownPath = OwnNameDaysPath();
    if (ownPath) {
      // A file of one's own that cannot be read is said, and the reminders go on without it.
      Result<OwnNameDays> own = LoadOwnNameDays(*ownPath);
      if (!own) {
        Warn(Printf(_("warning: %s; the calendar's name days alone are reminded"),
                    own.error().message.c_str()));
      } else {
        for (const std::string& problem : own->problems)
          Warn(Printf(_("warning: %s: %s"), ownPath->c_str(), problem.c_str()));
        query.own = std::move(*own);
      }
    }
  }
  return query;
}

// The day on which day.month is celebrated in year.
static Date CelebratedIn(uint16_t day, uint16_t month, uint16_t year, LeapDay leapDay) {
  if (month == 2 && day == 29 && !IsLeapYear(static_cast<int16_t>(year)))
    return leapDay == LeapDay::kFeb28 ? Date{28, 2, year} : Date{1, 3, year};
  return Date{day, month, year};
}

static bool Before(const Date& a, const Date& b) {
  if (a.year != b.year) return a.year < b.year;
  if (a.month != b.month) return a.month < b.month;
  return a.day < b.day;
}

// The first day on or after today on which day.month is celebrated (a real date).
static Date ComingBirthday(uint16_t day, uint16_t month, const Date& today, LeapDay leapDay) {
  Date thisYear = CelebratedIn(day, month, today.year, leapDay);
  if (!Before(thisYear, today)) return thisYear;
  return CelebratedIn(day, month, static_cast<uint16_t>(today.year + 1), leapDay);
}

namespace {
// For every day.month a record can hold: its coming birthday and the days until it, or
// kOutside / kNotADate. Made once a run, so that a record costs two reads and a look-up.
struct ComingTable {
  static constexpr int kOutside = -1;
  static constexpr int kNotADate = -2;
  std::array<std::array<int, 32>, 13> days;
  std::array<std::array<Date, 32>, 13> dates;

  explicit ComingTable(const ComingQuery& query) {
    for (uint16_t month = 0; month <= 12; ++month)
      for (uint16_t day = 0; day <= 31; ++day) {
        days[month][day] = kNotADate;
        if (!IsRealDate(day, month)) continue;
        Date coming = ComingBirthday(day, month, query.today, query.leapDay);
        uint32_t distance = DayDistance(query.today, coming);
        dates[month][day] = coming;
        days[month][day] = distance <= query.days ? static_cast<int>(distance) : kOutside;
      }
  }

  int DaysUntil(uint16_t day, uint16_t month) const {
    return month <= 12 && day <= 31 ? days[month][day] : kNotADate;
  }
};
}  // namespace

bool ComingList::Empty() const {
  for (const ComingDay& day : days)
    if (day.count != 0) return false;
  return true;
}

uint8_t* KeptBytes::Extend(size_t size) {
  if (blocks_.empty() || used_.back() + size + kSlack > kBlock) {
    blocks_.push_back(std::make_unique_for_overwrite<uint8_t[]>(kBlock));
    used_.push_back(0);
  }
  uint8_t* room = blocks_.back().get() + used_.back();
  used_.back() += size;
  return room;
}

// The number, the year and the three names of a record, in the form ForEachEntry reads:
// at most 6 + 3 * 256 bytes.
static void Keep(KeptBytes& kept, uint32_t number, RecordBytes bytes, bool nameDay) {
  const uint8_t* record = bytes.data();
  uint16_t year = RecordWord(record, kRecordYearAt);
  uint8_t* out = kept.Extend(7 + 3u + record[kRecordFirstNameAt] + record[kRecordLastNameAt] +
                             record[kRecordNicknameAt]);
  std::memcpy(out, &number, sizeof number);
  std::memcpy(out + 4, &year, sizeof year);
  out[6] = nameDay ? 1 : 0;
  out += 7;
  for (int slot : {kRecordFirstNameAt, kRecordLastNameAt, kRecordNicknameAt}) {
    // a short name as one fixed copy, whose excess the next entry overwrites
    if (record[slot] < KeptBytes::kSlack)
      std::memcpy(out, record + slot, KeptBytes::kSlack);
    else
      std::memcpy(out, record + slot, 1u + record[slot]);
    out += 1 + record[slot];
  }
}

Result<ComingList> FindComing(const ComingQuery& query) {
  const ComingTable table(query);
  ComingList list;
  list.days.resize(query.days + 1u);
  for (uint16_t month = 1; month <= 12; ++month)
    for (uint16_t day = 1; day <= 31; ++day)
      if (int days = table.DaysUntil(day, month); days >= 0)
        list.days[static_cast<size_t>(days)].date = table.dates[month][day];
  for (size_t days = 0; days < list.days.size(); ++days)
    list.days[days].days = static_cast<uint16_t>(days);
  // Mended: before the first start, every reminder failed with "No such file or directory".
  if (query.noListYet) {
    Warn(NoListYetLine(query.path));
    return list;
  }
  Result<ListScan> scan = ScanList(query.path, [&](uint32_t number, RecordBytes bytes) {
    int days = table.DaysUntil(RecordWord(bytes.data(), kRecordDayAt),
                               RecordWord(bytes.data(), kRecordMonthAt));
    if (days == ComingTable::kNotADate) ++list.badDates;
    if (days >= 0) {
      ComingDay& coming = list.days[static_cast<size_t>(days)];
      Keep(coming.kept, number, bytes, false);
      ++coming.count;
    }
    if (query.nameDays == NameDayChoice::kOff) return;
    auto text = [&](int at) {
      return std::string_view(reinterpret_cast<const char*>(bytes.data()) + at + 1,
                              bytes[static_cast<size_t>(at)]);
    };
    for (const NameDay& nameDay :
         NameDaysOf(text(kRecordFirstNameAt), text(kRecordNicknameAt), &query.own)) {
      if (query.nameDays == NameDayChoice::kMain && !nameDay.main) continue;
      int until = table.DaysUntil(nameDay.day, nameDay.month);
      if (until < 0) continue;
      ComingDay& coming = list.days[static_cast<size_t>(until)];
      Keep(coming.kept, number, bytes, true);
      ++coming.count;
    }
  });
  if (!scan) return scan.error();
  WarnTrailingBytes(query.path, *scan);
  if (list.badDates != 0)
    Warn(Printf(
        ngettext("warning: %s: %u entry was left out: no calendar has its date",
                 "warning: %s: %u entries were left out: no calendar has its date", list.badDates),
        query.path.c_str(), list.badDates));
  return list;
}

// The most bytes a word of the lines takes from a catalogue; a longer translation gives
// way to the English, so that a line always fits the room kept for it.
static constexpr size_t kWordMost = 100;

__attribute__((format_arg(1))) static const char* Word(const char* msgid) {
  const char* word = _(msgid);
  return std::strlen(word) <= kWordMost ? word : msgid;
}

// The same for a plural, the English one when the translation is too long.
// (po/CMakeLists.txt gives xgettext PluralWord as a keyword, as ngettext is.)
__attribute__((format_arg(1), format_arg(2))) static const char* PluralWord(const char* one,
                                                                            const char* many,
                                                                            unsigned long count) {
  const char* word = ngettext(one, many, count);
  return std::strlen(word) <= kWordMost ? word : count == 1 ? one : many;
}

namespace {
// The words of the lines in the user's language, each looked up once a run: the when of a
// day, and "turns 22" ("kończy 22 lata") once for each age that a line gives.
class LineWords {
 public:
  LineWords()
      : today_(Word(N_("today"))), tomorrow_(Word(N_("tomorrow"))), nameDay_(Word(N_("name day"))) {
    // The weekday names as a sentence writes them; index 0 is Sunday, as DayOfWeek counts.
    static constexpr const char* kWeekdays[7] = {N_("Sunday"),    N_("Monday"),   N_("Tuesday"),
                                                 N_("Wednesday"), N_("Thursday"), N_("Friday"),
                                                 N_("Saturday")};
    for (int day = 0; day < 7; ++day) weekdays_[day] = Word(kWeekdays[day]);
  }

  // "today", "tomorrow", or the weekday and DD.MM ("Friday 27.12").
  std::string When(const ComingDay& day) const {
    if (day.days == 0) return today_;
    if (day.days == 1) return tomorrow_;
    // TRANSLATORS: a weekday, then the day and the month of the date ("Friday 27.12").
    return Printf(Word(N_("%s %02u.%02u")), weekdays_[DayOfWeek(day.date)], unsigned{day.date.day},
                  unsigned{day.date.month});
  }
  std::string_view NameDay() const { return nameDay_; }
  // The age with its plural, as the catalogue's Plural-Forms chooses it (Polish: 1 rok,
  // 2 lata, 5 lat, 22 lata, 112 lat).
  std::string_view Age(int age) {
    size_t at = static_cast<size_t>(age);
    if (at >= ages_.size()) ages_.resize(at + 1);
    if (ages_[at].empty())
      ages_[at] = Printf(PluralWord("turns %d", "turns %d", static_cast<unsigned long>(age)), age);
    return ages_[at];
  }

 private:
  const char* today_;
  const char* tomorrow_;
  const char* nameDay_;
  const char* weekdays_[7];
  std::vector<std::string> ages_;  // by age, made on first use
};
}  // namespace

// Characters, not bytes: every one of these texts is one column a character.
static size_t Columns(std::string_view utf8) {
  size_t columns = 0;
  for (char c : utf8) columns += (static_cast<uint8_t>(c) & 0xC0) != 0x80;
  return columns;
}

// The most that one line takes: the when with its padding (a weekday and a date form of at
// most kWordMost bytes each, and the digits; padded to the widest such), the name (three texts of 255 bytes,
// three UTF-8 bytes a byte, the quotes and blanks), the comma and the age or name day.
static constexpr size_t kWhenTextMost = 2 * kWordMost + size_t{2} * 10;
static constexpr size_t kWhenMost = 2 * kWhenTextMost + 2;  // padded to the widest
static constexpr size_t kLineMost = kWhenMost + size_t{3} * 255 * 3 + 8 + 2 + kWordMost + 12;

// The name as the month view composes it (cli/names.cpp): first name, the nickname in
// double quotes, last name, with no blank left at either end; written at out.
static char* PutName(char* out, const ComingEntry& entry) {
  char* begin = out;
  out = Latin2ToUtf8(entry.firstName, out);
  if (entry.nickname.empty()) {
    *out++ = ' ';
  } else {
    out = PutText(out, " \"");
    out = Latin2ToUtf8(entry.nickname, out);
    out = PutText(out, "\" ");
  }
  out = Latin2ToUtf8(entry.lastName, out);
  char* first = begin;
  while (first < out && *first == ' ') ++first;
  while (out > first && out[-1] == ' ') --out;
  std::memmove(begin, first, static_cast<size_t>(out - first));
  return begin + (out - first);
}

// The line of one person after its padded when, written at out.
static char* PutLine(char* out, std::string_view when, const ComingEntry& entry, LineWords& words) {
  out = PutText(out, when);
  char* name = out;
  out = PutName(out, entry);
  if (entry.nameDay) {
    if (out != name) out = PutText(out, ", ");
    out = PutText(out, words.NameDay());
  } else if (entry.age) {
    if (out != name) out = PutText(out, ", ");
    out = PutText(out, words.Age(*entry.age));
  }
  return out;
}

// Calls visit(today, padded when, entry) for each person, in the lines' order.
template <class Visit>
static void ForEachLine(const ComingList& list, const LineWords& words, Visit visit) {
  size_t width = 0;
  for (const ComingDay& day : list.days)
    if (day.count != 0) width = std::max(width, Columns(words.When(day)));
  for (const ComingDay& day : list.days) {
    if (day.count == 0) continue;
    std::string when = words.When(day);
    when.append(width - Columns(when) + 2, ' ');
    ForEachEntry(day, [&](const ComingEntry& entry) {
      visit(day.days == 0, std::string_view(when), entry);
    });
  }
}

std::vector<std::string> ComingLines(const ComingList& list) {
  std::vector<std::string> lines;
  char line[kLineMost];
  LineWords words;
  ForEachLine(list, words, [&](bool, std::string_view when, const ComingEntry& entry) {
    lines.emplace_back(line, PutLine(line, when, entry, words));
  });
  return lines;
}

// Standard output is a terminal that may be given escape sequences: not with NO_COLOR set
// (whatever its value) or on a dumb terminal.
static bool HighlightsToday() {
  const char* term = std::getenv("TERM");
  return isatty(STDOUT_FILENO) == 1 && std::getenv("NO_COLOR") == nullptr &&
         !(term != nullptr && std::string_view(term) == "dumb");
}

Status PrintComingLines(const ComingList& list) {
  bool highlight = HighlightsToday();
  OutBuffer out;
  LineWords words;
  ForEachLine(list, words, [&](bool today, std::string_view when, const ComingEntry& entry) {
    char* at = out.Room(kLineMost + 16);
    bool bold = today && highlight;
    if (bold) at = PutText(at, "\x1B[1m");
    at = PutLine(at, when, entry, words);
    if (bold) at = PutText(at, "\x1B[0m");
    *at++ = '\n';
    out.Advance(at);
  });
  return out.Flush();
}

Status OutBuffer::Flush() {
  if (status_)
    status_ = WriteOut(std::string_view(buffer_.get(), static_cast<size_t>(at_ - buffer_.get())));
  at_ = buffer_.get();
  return status_;
}
