// Fuzz target: any bytes read as CSV give rows that, written back with every field quoted,
// read again as the same fields; people taken from the rows have real dates and record
// texts without control bytes.
#include <cstdint>
#include <string>
#include <string_view>

#include "cli/formats/contact.h"
#include "cli/formats/csv_read.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_contact.h"

// The rows as RFC 4180 writes them, every field quoted.
static std::string Written(const CsvTable& table) {
  std::string text;
  for (const CsvRow& row : table.rows) {
    for (size_t i = 0; i < row.fields.size(); ++i) {
      if (i > 0) text += table.separator;
      text += '"';
      for (char c : row.fields[i]) text += c == '"' ? std::string("\"\"") : std::string(1, c);
      text += '"';
    }
    text += "\r\n";
  }
  return text;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> problems;
  CsvTable table = ReadCsv(text, &problems);
  size_t line = 1;
  for (const CsvRow& row : table.rows) {
    FuzzCheck(row.line >= line && !row.fields.empty(), "rows are out of order or empty");
    line = row.line;
  }
  // One header field gives no separator to find again: the test is for the others.
  if (!table.rows.empty() && (table.rows[0].fields.size() > 1 || table.separator == ',')) {
    std::vector<std::string> ignored;
    CsvTable again = ReadCsv(Written(table), &ignored);
    FuzzCheck(again.rows.size() == table.rows.size(),
              "written back, the rows read as another number of rows");
    for (size_t r = 0; r < table.rows.size(); ++r)
      FuzzCheck(again.rows[r].fields == table.rows[r].fields,
                "written back, a row read as other fields");
  }
  if (table.rows.empty()) return 0;
  CsvColumns columns = FindCsvColumns(table.rows[0]);
  for (int column : {columns.first, columns.middle, columns.last, columns.fullName,
                     columns.nickname, columns.birthday})
    FuzzCheck(column < static_cast<int>(table.rows[0].fields.size()),
              "a column past the header's fields");
  for (size_t r = 1; r < table.rows.size(); ++r) {
    ContactReading reading = ContactFromCsvRow(columns, table.rows[r]);
    if (!reading.skipReason.empty()) continue;
    CheckTakenContact(reading.contact, "row");
  }
  return 0;
}
