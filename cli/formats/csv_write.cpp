// Writing contacts as CSV.
#include "cli/formats/csv_write.h"

std::string CsvHeader() { return "First Name,Last Name,Nickname,Birthday\r\n"; }

std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::string CsvRow(const ContactFields& person) {
  // No quote mark goes before a name that starts with = + - or @ (a spreadsheet's formula
  // guard): contact imports would keep it as part of the name.
  return CsvField(person.firstName) + "," + CsvField(person.lastName) + "," +
         CsvField(person.nickname) + "," + BirthdayText(person, "-") + "\r\n";
}
