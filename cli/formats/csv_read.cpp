// Reading CSV contact exports: a small state machine over the bytes, then the columns by
// their header names.
#include "cli/formats/csv_read.h"

#include <cstdint>

#include "cli/text/latin2.h"

static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

namespace {

enum State : uint8_t { kFieldStart, kUnquoted, kQuoted, kQuoteInQuoted, kStates };
enum Class : uint8_t { kSeparator, kQuote, kLineEnd, kOther, kClasses };
enum Action : uint8_t {
  kKeep,       // the character belongs to the field
  kEndField,
  kEndRow,     // the field and its row end
  kNothing,
};
struct Step {
  State next;
  Action action;
};
static constexpr Step kSteps[kStates][kClasses] = {
    //                     separator               quote                    line end              other
    /* kFieldStart */     {{kFieldStart, kEndField}, {kQuoted, kNothing},     {kFieldStart, kEndRow}, {kUnquoted, kKeep}},
    /* kUnquoted */       {{kFieldStart, kEndField}, {kUnquoted, kKeep},      {kFieldStart, kEndRow}, {kUnquoted, kKeep}},
    /* kQuoted */         {{kQuoted, kKeep},         {kQuoteInQuoted, kNothing}, {kQuoted, kKeep},     {kQuoted, kKeep}},
    // a doubled quote is one quote; anything else after the closing quote is kept as well
    /* kQuoteInQuoted */  {{kFieldStart, kEndField}, {kQuoted, kKeep},       {kFieldStart, kEndRow}, {kUnquoted, kKeep}},
};

// The separator that the first line (outside quotes) has most of: ';' or ','.
char DetectSeparator(std::string_view text) {
  size_t commas = 0, semicolons = 0;
  bool quoted = false;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    else if (!quoted && (c == '\n' || c == '\r')) break;
    else if (!quoted) commas += c == ',', semicolons += c == ';';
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
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n' && state != kQuoted) continue;  // CRLF: its LF ends
    Class kind = c == table.separator ? kSeparator : c == '"' ? kQuote : c == '\n' || c == '\r' ? kLineEnd : kOther;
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
    problems->push_back("line " + std::to_string(row.line) + ": a quoted field is not closed at the end");
  endRow();
  return table;
}

namespace {

// Header names of each column, as the common exports write them (compared ignoring case).
struct ColumnNames {
  int CsvColumns::*column;
  std::string_view names[4];
};
static const ColumnNames kColumnNames[] = {
    {&CsvColumns::first,    {"First Name", "Given Name", "FirstName"}},
    {&CsvColumns::middle,   {"Middle Name", "Additional Name", "MiddleName"}},
    {&CsvColumns::last,     {"Last Name", "Family Name", "LastName", "Surname"}},
    {&CsvColumns::fullName, {"Name", "Full Name", "Display Name"}},
    {&CsvColumns::nickname, {"Nickname", "Nick Name"}},
    {&CsvColumns::birthday, {"Birthday", "Birth Date", "Date of Birth", "Birthdate"}},
};

std::string Field(const CsvRow& row, int column) {
  if (column < 0 || static_cast<size_t>(column) >= row.fields.size()) return {};
  return TrimBlanks(row.fields[static_cast<size_t>(column)]);
}

// D.M.YYYY or M/D/YYYY, the day and month with one digit or two.
bool ReadLocalBirthday(std::string_view text, ContactFields* contact) {
  char separator = text.find('/') != std::string_view::npos ? '/' : '.';
  int numbers[3] = {0, 0, 0};
  size_t digits[3] = {0, 0, 0};
  size_t part = 0;
  for (char c : text) {
    if (c == separator && part < 2) {
      ++part;
    } else if (c >= '0' && c <= '9' && digits[part] < 4) {
      numbers[part] = numbers[part] * 10 + (c - '0');
      ++digits[part];
    } else {
      return false;
    }
  }
  if (part != 2 || digits[0] == 0 || digits[0] > 2 || digits[1] == 0 || digits[1] > 2 || digits[2] != 4)
    return false;
  int day = separator == '.' ? numbers[0] : numbers[1];
  int month = separator == '.' ? numbers[1] : numbers[0];
  auto d = static_cast<uint16_t>(day), m = static_cast<uint16_t>(month), y = static_cast<uint16_t>(numbers[2]);
  if (!IsRealBirthday(d, m, y)) return false;
  contact->day = d;
  contact->month = m;
  contact->year = y;
  return true;
}

}  // namespace

CsvColumns FindCsvColumns(const CsvRow& header) {
  CsvColumns columns;
  for (size_t i = 0; i < header.fields.size(); ++i) {
    std::string name = TrimBlanks(header.fields[i]);
    for (const ColumnNames& row : kColumnNames)
      for (std::string_view known : row.names)
        if (!known.empty() && SameIgnoringCase(name, known) && columns.*row.column < 0)
          columns.*row.column = static_cast<int>(i);
  }
  return columns;
}

ContactReading ContactFromCsvRow(const CsvColumns& columns, const CsvRow& row) {
  ContactReading reading;
  ContactFields& contact = reading.contact;
  contact.firstName = Field(row, columns.first);
  std::string middle = Field(row, columns.middle);
  if (!middle.empty()) contact.firstName += contact.firstName.empty() ? middle : " " + middle;
  contact.lastName = Field(row, columns.last);
  if (contact.firstName.empty() && contact.lastName.empty())
    SplitFullName(Field(row, columns.fullName), &contact);
  contact.nickname = Field(row, columns.nickname);
  std::string birthday = Field(row, columns.birthday);
  if (birthday.empty()) reading.skipReason = "no birthday";
  else if (!ReadIsoBirthday(birthday, &contact) && !ReadLocalBirthday(birthday, &contact))
    reading.skipReason = "the birthday is not a date: \"" + birthday + "\"";
  return reading;
}
