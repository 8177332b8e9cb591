// Reading CSV contact exports: a small state machine over the bytes, then the columns by
// their header names.
#include "cli/formats/csv_read.h"

#include <cstdint>
#include <iterator>

#include "cli/text/latin2.h"
#include "cli/text/translate.h"

static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

namespace {

enum State : uint8_t { kFieldStart, kUnquoted, kQuoted, kQuoteInQuoted, kStates };
enum Class : uint8_t { kSeparator, kQuote, kLineEnd, kOther, kClasses };
enum Action : uint8_t {
  kKeep,  // the character belongs to the field
  kEndField,
  kEndRow,  // the field and its row end
  kNothing,
};
struct Step {
  State next;
  Action action;
};
static constexpr Step kSteps[kStates][kClasses] = {
    //                     separator               quote                    line end              other
    /* kFieldStart */ {
        {kFieldStart, kEndField}, {kQuoted, kNothing}, {kFieldStart, kEndRow}, {kUnquoted, kKeep}},
    /* kUnquoted */
    {{kFieldStart, kEndField}, {kUnquoted, kKeep}, {kFieldStart, kEndRow}, {kUnquoted, kKeep}},
    /* kQuoted */
    {{kQuoted, kKeep}, {kQuoteInQuoted, kNothing}, {kQuoted, kKeep}, {kQuoted, kKeep}},
    // a doubled quote is one quote; anything else after the closing quote is kept as well
    /* kQuoteInQuoted */
    {{kFieldStart, kEndField}, {kQuoted, kKeep}, {kFieldStart, kEndRow}, {kUnquoted, kKeep}},
};

// The separator that the first line (outside quotes) has most of: ';' or ','.
char DetectSeparator(std::string_view text) {
  size_t commas = 0, semicolons = 0;
  bool quoted = false;
  for (char c : text) {
    if (c == '"')
      quoted = !quoted;
    else if (!quoted && (c == '\n' || c == '\r'))
      break;
    else if (!quoted)
      commas += c == ',', semicolons += c == ';';
  }
  return semicolons > commas ? ';' : ',';
}

bool IsBlankRow(const CsvRow& row) { return row.fields.size() == 1 && row.fields[0].empty(); }

}  // namespace

CsvTable ReadCsv(std::string_view text, std::vector<std::string>* problems) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  CsvTable table;
  table.separator = DetectSeparator(text);
  CsvRow row{{std::string()}, 1};
  size_t line = 1;
  State state = kFieldStart;
  auto endRow = [&] {
    if (!IsBlankRow(row)) table.rows.push_back(std::move(row));
    row = CsvRow{{std::string()}, line};
  };
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n' && state != kQuoted)
      continue;  // CRLF: its LF ends
    Class kind = c == table.separator     ? kSeparator
                 : c == '"'               ? kQuote
                 : c == '\n' || c == '\r' ? kLineEnd
                                          : kOther;
    if (c == '\n') ++line;
    Step step = kSteps[state][kind];
    switch (step.action) {
      case kKeep: row.fields.back() += c; break;
      case kEndField: row.fields.emplace_back(); break;
      case kEndRow: endRow(); break;
      case kNothing: break;
    }
    state = step.next;
  }
  if (state == kQuoted)
    // "line N: " is the mark the contact stream parses, never translated.
    problems->push_back("line " + std::to_string(row.line) + ": " +
                        _("a quoted field is not closed at the end"));
  endRow();
  return table;
}

namespace {

// Header names of each column, as the common exports write them (compared ignoring the
// case of ASCII letters); those after kPolishFrom in a row are Polish.
struct ColumnNames {
  int CsvColumns::*column;
  std::string_view names[8];
  size_t polishFrom;
};
static const ColumnNames kColumnNames[] = {
    {&CsvColumns::first, {"First Name", "Given Name", "FirstName", "Imię"}, 3},
    {&CsvColumns::middle, {"Middle Name", "Additional Name", "MiddleName", "Drugie imię"}, 3},
    {&CsvColumns::last, {"Last Name", "Family Name", "LastName", "Surname", "Nazwisko"}, 4},
    {&CsvColumns::fullName,
     {"Name", "Full Name", "Display Name", "Nazwa", "Nazwa wyświetlana", "Wyświetlana nazwa",
      "Imię i nazwisko"},
     3},
    {&CsvColumns::nickname, {"Nickname", "Nick Name", "Pseudonim"}, 2},
    {&CsvColumns::birthday,
     {"Birthday", "Birth Date", "Date of Birth", "Birthdate", "Urodziny", "Data urodzenia"},
     4},
    {&CsvColumns::birthYear, {"Birth Year", "Rok urodzenia"}, 1},
    {&CsvColumns::birthMonth, {"Birth Month", "Miesiąc urodzenia"}, 1},
    {&CsvColumns::birthDay, {"Birth Day", "Dzień urodzenia"}, 1},
};

std::string Field(const CsvRow& row, int column) {
  if (column < 0 || static_cast<size_t>(column) >= row.fields.size()) return {};
  return TrimBlanks(row.fields[static_cast<size_t>(column)]);
}

// A name's field, as the vCard reader takes a name: without control characters.
std::string NameField(const CsvRow& row, int column) {
  return NameWithoutControls(Field(row, column));
}

// A date of three numbers: N.N.YYYY or N/N/YYYY (the first two with one digit or two), or
// Outlook's 0/0/00 for none.
struct LocalDate {
  char separator = 0;
  int numbers[3] = {0, 0, 0};
  bool none = false;  // every number 0
};
bool ReadLocalDate(std::string_view text, LocalDate* date) {
  date->separator = text.find('/') != std::string_view::npos ? '/' : '.';
  size_t digits[3] = {0, 0, 0};
  size_t part = 0;
  for (char c : text) {
    if (c == date->separator && part < 2) {
      ++part;
    } else if (c >= '0' && c <= '9' && digits[part] < 4) {
      date->numbers[part] = date->numbers[part] * 10 + (c - '0');
      ++digits[part];
    } else {
      return false;
    }
  }
  if (part != 2 || digits[0] == 0 || digits[0] > 2 || digits[1] == 0 || digits[1] > 2) return false;
  date->none = date->numbers[0] == 0 && date->numbers[1] == 0 && date->numbers[2] == 0;
  return digits[2] == 4 || (date->none && digits[2] == 2);
}

// The date's two readings as ISO 8601, for a reason that names both.
std::string Reading(int day, int month, int year) {
  ContactFields contact;
  contact.day = static_cast<uint16_t>(day);
  contact.month = static_cast<uint16_t>(month);
  contact.year = static_cast<uint16_t>(year);
  return BirthdayText(contact, "-");
}

// The birthday of text into contact; the reason when it is none.
std::string ReadLocalBirthday(std::string_view text, DateOrder order, ContactFields* contact) {
  std::string given = PrintableUtf8(text);
  std::string notADate = Printf(_("the birthday is not a date: \"%s\""), given.c_str());
  LocalDate date;
  if (!ReadLocalDate(text, &date)) return notADate;
  if (date.none) return _("no birthday");  // Mended: Outlook's 0/0/00 was told as "not a date".
  int first = date.numbers[0], second = date.numbers[1], year = date.numbers[2];
  // Mended: N/N/YYYY was always month first, so a day-first file lost some rows and misdated the rest.
  bool dayFirst =
      date.separator == '.' || first > 12 || (second <= 12 && order == DateOrder::kDayFirst);
  bool told = order == DateOrder::kDayFirst || order == DateOrder::kMonthFirst;
  if (date.separator == '/' && first <= 12 && second <= 12 && first != second && !told)
    return Printf(order == DateOrder::kBothWays
                      ? _("the birthday \"%s\" may be %s (day first) or %s (month first), and "
                          "the file's other dates are written both ways")
                      : _("the birthday \"%s\" may be %s (day first) or %s (month first), and no "
                          "other date of the file tells which"),
                  given.c_str(), Reading(first, second, year).c_str(),
                  Reading(second, first, year).c_str());
  if (!SetRealBirthday(dayFirst ? first : second, dayFirst ? second : first, year, contact))
    return notADate;
  return {};
}

// Thunderbird's birthday in three columns, the year perhaps empty.
std::string ReadSplitBirthday(const std::string& year, const std::string& month,
                              const std::string& day, ContactFields* contact) {
  if (month.empty() && day.empty() && year.empty()) return _("no birthday");
  auto number = [](const std::string& text) {
    int value = 0;
    if (text.empty() || text.size() > 4) return -1;
    for (char c : text) {
      if (c < '0' || c > '9') return -1;
      value = value * 10 + (c - '0');
    }
    return value;
  };
  int y = year.empty() ? 0 : number(year);
  if (!SetRealBirthday(number(day), number(month), y, contact))
    return Printf(_("the birthday is not a date: year \"%s\", month \"%s\", day \"%s\""),
                  PrintableUtf8(year).c_str(), PrintableUtf8(month).c_str(),
                  PrintableUtf8(day).c_str());
  return {};
}

}  // namespace

CsvColumns FindCsvColumns(const CsvRow& header) {
  CsvColumns columns;
  for (size_t i = 0; i < header.fields.size(); ++i) {
    std::string name = TrimBlanks(header.fields[i]);
    for (const ColumnNames& row : kColumnNames)
      for (size_t n = 0; n < std::size(row.names); ++n)
        if (!row.names[n].empty() && SameIgnoringCase(name, row.names[n]) &&
            columns.*row.column < 0) {
          columns.*row.column = static_cast<int>(i);
          columns.polish = columns.polish || n >= row.polishFrom;
        }
  }
  return columns;
}

void DateEvidence::Add(const CsvColumns& columns, const CsvRow& row) {
  LocalDate date;
  if (!ReadLocalDate(Field(row, columns.birthday), &date) || date.none) return;
  if (date.separator == '.')
    dotted_ = true;
  else if (date.numbers[0] > 12 && date.numbers[1] <= 12)
    dayFirst_ = true;
  else if (date.numbers[1] > 12 && date.numbers[0] <= 12)
    monthFirst_ = true;
}

DateOrder DateEvidence::Order(const CsvColumns& columns) const {
  if (dayFirst_ != monthFirst_) return dayFirst_ ? DateOrder::kDayFirst : DateOrder::kMonthFirst;
  // Dates of both orders in one column: each row tells its own or is skipped.
  if (dayFirst_) return DateOrder::kBothWays;
  return dotted_ || columns.polish ? DateOrder::kDayFirst : DateOrder::kUnknown;
}

ContactReading ContactFromCsvRow(const CsvColumns& columns, const CsvRow& row, DateOrder order) {
  ContactReading reading;
  ContactFields& contact = reading.contact;
  contact.firstName = NameField(row, columns.first);
  std::string middle = NameField(row, columns.middle);
  if (!middle.empty()) contact.firstName += contact.firstName.empty() ? middle : " " + middle;
  contact.lastName = NameField(row, columns.last);
  if (contact.firstName.empty() && contact.lastName.empty())
    SplitFullName(NameField(row, columns.fullName), &contact);
  contact.nickname = NameField(row, columns.nickname);
  std::string birthday = Field(row, columns.birthday);
  if (columns.birthday < 0 || (birthday.empty() && columns.birthMonth >= 0)) {
    reading.skipReason =
        ReadSplitBirthday(Field(row, columns.birthYear), Field(row, columns.birthMonth),
                          Field(row, columns.birthDay), &contact);
  } else if (birthday.empty()) {
    reading.skipReason = _("no birthday");
  } else if (!ReadIsoBirthday(birthday, &contact)) {
    reading.skipReason = ReadLocalBirthday(birthday, order, &contact);
  }
  return reading;
}
