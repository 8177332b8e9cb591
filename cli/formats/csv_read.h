// Reading CSV contact exports (RFC 4180, as phones and webmails write them): rows of
// fields, the columns found by their header names, a person from each row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/formats/contact.h"

struct CsvRow {
  std::vector<std::string> fields;  // unquoted
  size_t line = 0;                  // where the row starts, from 1
};

struct CsvTable {
  char separator = ',';      // ',' or ';', as the header line uses most
  std::vector<CsvRow> rows;  // the header first; blank lines left out
};

// The rows of text: a UTF-8 byte-order mark, CRLF or LF, quoted fields holding separators,
// doubled quotes and line breaks. A quoted field left open at the end is told in problems.
CsvTable ReadCsv(std::string_view text, std::vector<std::string>* problems);

// The columns that hold a person, by header name in any case and order: those of the
// common contact exports in English and as a Polish Outlook, Google and Thunderbird write
// them (First Name or Imię, Middle Name or Drugie imię, Last Name or Nazwisko, Given Name,
// Additional Name, Family Name, Name, Nickname or Pseudonim, Birthday or Urodziny,
// Thunderbird's Birth Year, Birth Month and Birth Day) and this program's own export.
struct CsvColumns {
  int first = -1, middle = -1, last = -1, fullName = -1, nickname = -1, birthday = -1;
  int birthYear = -1, birthMonth = -1, birthDay = -1;
  bool polish = false;  // some header names are Polish: dates are then written day first
  bool HasBirthday() const { return birthday >= 0 || (birthMonth >= 0 && birthDay >= 0); }
  // A birthday and a name column: the header of a contact export.
  bool Usable() const { return HasBirthday() && (first >= 0 || last >= 0 || fullName >= 0); }
};
CsvColumns FindCsvColumns(const CsvRow& header);

// Which number of a date written N/N/YYYY is the day, as a whole column shows it
// (kBothWays: some of its dates are day first, others month first).
enum class DateOrder : uint8_t { kUnknown, kDayFirst, kMonthFirst, kBothWays };

// What the birthdays of a column tell about their order: a first number above 12 says day
// first, a second one month first; D.M.YYYY and Polish header names say day first when
// the slashes themselves do not tell. Fed every row before the rows are taken.
class DateEvidence {
 public:
  void Add(const CsvColumns& columns, const CsvRow& row);
  DateOrder Order(const CsvColumns& columns) const;

 private:
  bool dayFirst_ = false, monthFirst_ = false, dotted_ = false;
};

// The person of one row: the first name with the middle one after it, or the full name
// split at its last blank when there are no name columns; names without control
// characters (NameWithoutControls). The birthday as ISO 8601
// (ReadIsoBirthday), D.M.YYYY, N/N/YYYY in the order given (a row whose numbers allow one
// reading only is read so), or Thunderbird's three columns; "no birthday" when it is empty
// or Outlook's 0/0/00; otherwise skipped with the reason (an N/N/YYYY of unknown order
// names both readings).
ContactReading ContactFromCsvRow(const CsvColumns& columns, const CsvRow& row,
                                 DateOrder order = DateOrder::kUnknown);
