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
#include "cli/text/latin2.h"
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
  Failure bad = UsageError("--date takes a date as YYYY-MM-DD, not '" + std::string(text) + "'");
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
    return UsageError("--leap-day takes feb28 or mar1, not '" + leapDay + "'");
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
    return UsageError("--name-days takes all, main or off, not '" + nameDays + "'");
  if (query.nameDays != NameDayChoice::kOff) {
    Result<std::string> ownPath = OwnNameDaysPath();
    if (ownPath) {
      // A file of one's own that cannot be read is said, and the reminders go on without it.
      Result<OwnNameDays> own = LoadOwnNameDays(*ownPath);
      if (!own) {
        Warn("warning: " + own.error().message + "; the calendar's name days alone are reminded");
      } else {
        for (const std::string& problem : own->problems)
          Warn("warning: " + *ownPath + ": " + problem);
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
    Warn("warning: " + query.path + ": " + std::to_string(list.badDates) +
         (list.badDates == 1 ? " entry was" : " entries were") +
         " left out: no calendar has its date");
  return list;
}

// "kończy 22 lata": the age with its Polish plural, written at out.
static char* PutAge(char* out, int age) {
  int lastTwo = age % 100, last = age % 10;
  std::string_view word = age == 1                                                   ? "rok"
                          : last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14) ? "lata"
                                                                                     : "lat";
  out = PutText(out, "kończy ");
  out = std::to_chars(out, out + 12, age).ptr;
  *out++ = ' ';
  return PutText(out, word);
}

// The weekday names as a sentence writes them; index 0 is Sunday, as DayOfWeek counts.
static constexpr std::string_view kWeekdays[7] = {
    "niedziela",     // 0
    "poniedziałek",  // 1
    "wtorek",        // 2
    "środa",         // 3
    "czwartek",      // 4
    "piątek",        // 5
    "sobota",        // 6
};

static std::string TwoDigits(uint16_t value) {
  return std::string(1, static_cast<char>('0' + value / 10 % 10)) +
         static_cast<char>('0' + value % 10);
}

// "dziś", "jutro", or the weekday and DD.MM ("piątek 27.12").
static std::string WhenText(const ComingDay& day) {
  if (day.days == 0) return "dziś";
  if (day.days == 1) return "jutro";
  return std::string(kWeekdays[DayOfWeek(day.date)]) + " " + TwoDigits(day.date.day) + "." +
         TwoDigits(day.date.month);
}

// Characters, not bytes: every one of these texts is one column a character.
static size_t Columns(std::string_view utf8) {
  size_t columns = 0;
  for (char c : utf8) columns += (static_cast<uint8_t>(c) & 0xC0) != 0x80;
  return columns;
}

// The most that one line takes: the when with its padding, the name (three texts of 255
// bytes, three UTF-8 bytes a byte, the quotes and blanks), the age.
static constexpr size_t kLineMost = 64 + 3 * 255 * 3 + 8 + 48;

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
static char* PutLine(char* out, std::string_view when, const ComingEntry& entry) {
  out = PutText(out, when);
  char* name = out;
  out = PutName(out, entry);
  if (entry.nameDay) {
    if (out != name) out = PutText(out, ", ");
    out = PutText(out, "imieniny");
  } else if (entry.age) {
    if (out != name) out = PutText(out, ", ");
    out = PutAge(out, *entry.age);
  }
  return out;
}

// Calls visit(today, padded when, entry) for each person, in the lines' order.
template <class Visit>
static void ForEachLine(const ComingList& list, Visit visit) {
  size_t width = 0;
  for (const ComingDay& day : list.days)
    if (day.count != 0) width = std::max(width, Columns(WhenText(day)));
  for (const ComingDay& day : list.days) {
    if (day.count == 0) continue;
    std::string when = WhenText(day);
    when.append(width - Columns(when) + 2, ' ');
    ForEachEntry(day, [&](const ComingEntry& entry) {
      visit(day.days == 0, std::string_view(when), entry);
    });
  }
}

std::vector<std::string> ComingLines(const ComingList& list) {
  std::vector<std::string> lines;
  char line[kLineMost];
  ForEachLine(list, [&](bool, std::string_view when, const ComingEntry& entry) {
    lines.emplace_back(line, PutLine(line, when, entry));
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
  ForEachLine(list, [&](bool today, std::string_view when, const ComingEntry& entry) {
    char* at = out.Room(kLineMost + 16);
    bool bold = today && highlight;
    if (bold) at = PutText(at, "\x1B[1m");
    at = PutLine(at, when, entry);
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
