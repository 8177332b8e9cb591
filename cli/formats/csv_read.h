// Reading CSV contact exports (RFC 4180, as phones and webmails write them): rows of
// fields, the columns found by their header names, a person from each row.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "cli/formats/contact.h"

struct CsvRow {
  std::vector<std::string> fields;  // unquoted
  size_t line = 0;                  // where the row starts, from 1
};

struct CsvTable {
  char separator = ',';       // ',' or ';', as the header line uses most
  std::vector<CsvRow> rows;   // the header first; blank lines left out
};

// The rows of text: a UTF-8 byte-order mark, CRLF or LF, quoted fields holding separators,
// doubled quotes and line breaks. A quoted field left open at the end is told in problems.
CsvTable ReadCsv(std::string_view text, std::vector<std::string>* problems);

// The columns that hold a person, by header name in any case and order: those of the
// common contact exports (First Name, Middle Name, Last Name, Given Name, Additional Name,
// Family Name, Name, Nickname, Birthday) and this program's own export.
struct CsvColumns {
  int first = -1, middle = -1, last = -1, fullName = -1, nickname = -1, birthday = -1;
  // A birthday and a name column: the header of a contact export.
  bool Usable() const { return birthday >= 0 && (first >= 0 || last >= 0 || fullName >= 0); }
};
CsvColumns FindCsvColumns(const CsvRow& header);

// The person of one row: the first name with the middle one after it, or the full name
// split at its last blank when there are no name columns. The birthday as ISO 8601
// (ReadIsoBirthday), D.M.YYYY or M/D/YYYY; skipped with the reason when it is empty or
// none of these.
ContactReading ContactFromCsvRow(const CsvColumns& columns, const CsvRow& row);
