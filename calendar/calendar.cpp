// Calendar arithmetic on 16-bit dates: leap years, month lengths, weekdays, day counts, names.
//
// Design note. Dates are never validated: every 16-bit value of every field gives an answer.
// A year is a 16-bit pattern that IsLeapYear reads as signed, so a stored year from 32768 on
// is tested as year - 65536 (32900 tests as -32636 and counts as a leap year). The weekday is
// a Zeller-type congruence with the year starting in March; every term of its sum is made
// non-negative (5C stands for -2C modulo 7) so that unsigned arithmetic serves throughout.
// The day count sums year lengths by that same signed leap test. Rather than adding up to
// 65535 years one by one, it counts the leap years of a range with floor division, splitting
// the unsigned range at 32768, where the signed reading jumps down by 65536.
#include "calendar/calendar.h"

#include <cstddef>

// A name table entry built at compile time.
template <size_t N>
static constexpr ShortText Name(const char (&text)[N]) {
  static_assert(N - 1 <= kShortTextMax);
  ShortText name{};
  name.length = static_cast<uint8_t>(N - 1);
  for (size_t i = 0; i + 1 < N; ++i) name.chars[i] = static_cast<uint8_t>(text[i]);
  return name;
}

const ShortText kWeekdayNames[7] = {
    Name("Niedziela"),     // 0
    Name("Poniedzialek"),  // 1, the longest (12)
    Name("Wtorek"),        // 2
    Name("Sroda"),         // 3
    Name("Czwartek"),      // 4
    Name("Piatek"),        // 5
    Name("Sobota"),        // 6
};

const ShortText kMonthNames[13] = {
    Name(""),             //  0  not a month
    Name("Styczen"),      //  1
    Name("Luty"),         //  2
    Name("Marzec"),       //  3
    Name("Kwiecien"),     //  4
    Name("Maj"),          //  5
    Name("Czerwiec"),     //  6
    Name("Lipiec"),       //  7
    Name("Sierpien"),     //  8
    Name("Wrzesien"),     //  9
    Name("Pazdziernik"),  // 10, the longest (11)
    Name("Listopad"),     // 11
    Name("Grudzien"),     // 12
};

// What the screens show for a month that has no name: a mark anyone reads as "unknown".
static const ShortText kNoMonthName = Name("???");

// Days of each month in a common year; February gains a day in a leap year.
static constexpr uint8_t kMonthDays[13] = {
    31,  //  0  no month: counts as a long one
    31,  //  1  Styczen
    28,  //  2  Luty
    31,  //  3  Marzec
    30,  //  4  Kwiecien
    31,  //  5  Maj
    30,  //  6  Czerwiec
    31,  //  7  Lipiec
    31,  //  8  Sierpien
    30,  //  9  Wrzesien
    31,  // 10  Pazdziernik
    30,  // 11  Listopad
    31,  // 12  Grudzien
};

static constexpr uint8_t kOtherMonthDays = 31;  // any month outside 1 to 12

// Days in a common year before the 1st of each month 1 to 12, and (entry 13) in the whole year.
static constexpr uint16_t kDaysBeforeMonth[14] = {
    0,    //  0  unused
    0,    //  1
    31,   //  2
    59,   //  3
    90,   //  4
    120,  //  5
    151,  //  6
    181,  //  7
    212,  //  8
    243,  //  9
    273,  // 10
    304,  // 11
    334,  // 12
    365,  // 13  the whole year
};

bool IsLeapYear(int16_t year) {
  // Kept on purpose: a stored year of 32768 or more reads negative (32900 is a leap year).
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

uint8_t DaysInMonth(uint8_t month, int16_t year) {
  if (month < 1 || month > 12) return kOtherMonthDays;
  if (month == 2 && IsLeapYear(year)) return 29;
  return kMonthDays[month];
}

bool DateExists(uint16_t day, uint16_t month, uint16_t year) {
  if (month < 1 || month > 12 || day < 1) return false;
  // An unknown year (0) may be any, so 29 February is in it.
  bool leap = year == 0 || (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= (month == 2 && leap ? 29 : kMonthDays[month]);
}

const ShortText& MonthName(uint16_t month) {
  if (month < 1 || month > 12) return kNoMonthName;
  return kMonthNames[month];
}

uint8_t DayOfWeek(const Date& date) {
  // Kept on purpose: month + 9 wraps at 16 bits, so month 13 reads as January of the same year.
  uint16_t m = static_cast<uint16_t>(static_cast<uint16_t>(date.month + 9) % 12 + 1);  // March 1
  uint16_t y = m >= 11 ? static_cast<uint16_t>(date.year - 1) : date.year;  // 0 steps to 65535
  uint32_t c = y / 100;
  uint32_t yy = y % 100;
  uint32_t s = (13u * m - 1) / 5 + yy + yy / 4 + c / 4 + 5 * c;  // at most 3587
  return static_cast<uint8_t>((uint32_t{date.day} + s) % 7);     // day + s passes 65535
}

static int32_t FloorDiv(int32_t a, int32_t b) {  // b > 0
  int32_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

// Leap years among the signed years lo to hi - 1 (lo <= hi).
static int32_t LeapYearsIn(int32_t lo, int32_t hi) {
  auto upTo = [](int32_t y) { return FloorDiv(y, 4) - FloorDiv(y, 100) + FloorDiv(y, 400); };
  return upTo(hi - 1) - upTo(lo - 1);
}

// Days in the stored years from to to - 1 (from <= to), each read as IsLeapYear reads it.
static uint32_t DaysInYears(uint16_t from, uint16_t to) {
  constexpr int32_t kSignedTurn = 32768;  // from here on a stored year reads as year - 65536
  int32_t lo = from;
  int32_t hi = to;
  int32_t leaps = 0;
  if (lo < kSignedTurn) leaps += LeapYearsIn(lo, hi < kSignedTurn ? hi : kSignedTurn);
  if (hi > kSignedTurn)
    leaps += LeapYearsIn((lo > kSignedTurn ? lo : kSignedTurn) - 65536, hi - 65536);
  return 365u * static_cast<uint32_t>(hi - lo) + static_cast<uint32_t>(leaps);
}

// Days of the year before the 1st of the month. Month 0 counts like month 1; every month
// past 12 adds the 31 days that DaysInMonth gives it.
static uint32_t DaysBeforeMonth(uint16_t month, uint16_t year) {
  if (month <= 1) return 0;
  uint32_t leapDay = IsLeapYear(static_cast<int16_t>(year)) ? 1 : 0;
  if (month <= 13) return kDaysBeforeMonth[month] + (month > 2 ? leapDay : 0);
  return kDaysBeforeMonth[13] + leapDay + uint32_t{kOtherMonthDays} * (month - 13u);
}

uint32_t DayDistance(const Date& first, const Date& second) {
  uint16_t y0 = first.year < second.year ? first.year : second.year;
  auto dayNumber = [y0](const Date& d) {
    return DaysInYears(y0, d.year) + DaysBeforeMonth(d.month, d.year) + d.day;
  };
  uint32_t a = dayNumber(first);
  uint32_t b = dayNumber(second);
  return a > b ? a - b : b - a;
}

uint16_t DaysBetween(const Date& first, const Date& second) {
  uint32_t days = DayDistance(first, second);
  return days > 65535 ? 65535 : static_cast<uint16_t>(days);  // capped, never wrapped
}
