// Shared pieces of the list and editor scenarios: key scripts, fixture files of numbered
// people, a reader of the file's bytes that knows nothing of the store, and trace slices.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/support.h"

// After the intro: main menu item 2, "Edytuj spis urodzin", opens the submenu.
inline const std::string kToSubmenu = "down enter";
// From the submenu, with item 1 highlighted.
inline const std::string kAdd = kToSubmenu + " enter";
inline const std::string kEdit = kToSubmenu + " down enter";
inline const std::string kDelete = kToSubmenu + " down down enter";

// token repeated n times, blank-separated, with a leading blank (empty for n = 0).
inline std::string Times(int n, const std::string& token) {
  std::string out;
  for (int i = 0; i < n; ++i) out += " " + token;
  return out;
}

// The texts of person i (counted from 1): short, distinct and easy to spot in a trace.
inline std::string FirstOf(int i) { return "Imie" + std::to_string(i); }
inline std::string LastOf(int i) { return "Nazw" + std::to_string(i); }
inline std::string NickOf(int i) { return "Ps" + std::to_string(i); }
inline uint16_t DayOf(int i) { return static_cast<uint16_t>(i % 28 + 1); }
inline uint16_t MonthOf(int i) { return static_cast<uint16_t>(i % 12 + 1); }
inline uint16_t YearOf(int i) { return static_cast<uint16_t>(1900 + i); }

inline Bytes Person(int i) {
  return RecordBytes(FirstOf(i), LastOf(i), NickOf(i), DayOf(i), MonthOf(i), YearOf(i));
}

// People first to last, in that order.
inline Bytes People(int first, int last) {
  Bytes out;
  for (int i = first; i <= last; ++i) {
    Bytes one = Person(i);
    out.insert(out.end(), one.begin(), one.end());
  }
  return out;
}

constexpr size_t kRecord = 774;

// Record place (from 0) of a file's bytes, as the disk layout gives it.
inline Bytes RecordAt(const Bytes& file, size_t place) {
  return Bytes(file.begin() + static_cast<long>(place * kRecord),
               file.begin() + static_cast<long>((place + 1) * kRecord));
}
// The significant characters of text slot 0, 1 or 2 of a record's bytes.
inline std::string SlotText(const Bytes& record, int slot) {
  size_t at = static_cast<size_t>(slot) * 256;
  return std::string(record.begin() + static_cast<long>(at + 1),
                     record.begin() + static_cast<long>(at + 1 + record[at]));
}
// day (0), month (1) or year (2) of a record's bytes, little-endian.
inline uint16_t Number(const Bytes& record, int which) {
  size_t at = 768 + 2 * static_cast<size_t>(which);
  return static_cast<uint16_t>(record[at] | (record[at + 1] << 8));
}

inline std::string Text(int x, int y, const std::string& text) {
  return "OutTextXY " + std::to_string(x) + " " + std::to_string(y) + " " + Quoted(text);
}

// What was drawn after the last key read, up to the wait at which the script ran out.
inline std::vector<std::string> FinalScreen(const std::vector<std::string>& trace) {
  size_t from = 0;
  for (size_t i = 0; i < trace.size(); ++i)
    if (trace[i].rfind("WaitKey ", 0) == 0) from = i + 1;
  return std::vector<std::string>(trace.begin() + static_cast<long>(from), trace.end());
}

// The OutTextXY lines of the list's first column below the titles, in order.
inline std::vector<std::string> FirstColumn(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& line : LinesStartingWith(lines, "OutTextXY 10 "))
    if (line.rfind("OutTextXY 10 100 ", 0) != 0) out.push_back(line);
  return out;
}

// How many times the line occurs.
inline int Count(const std::vector<std::string>& lines, const std::string& line) {
  int n = 0;
  for (const std::string& l : lines) n += l == line;
  return n;
}

// The colour in force when the line was drawn: the last SetColor before it.
inline std::string ColourBefore(const std::vector<std::string>& lines, const std::string& line) {
  std::string colour;
  for (const std::string& l : lines) {
    if (l.rfind("SetColor ", 0) == 0) colour = l.substr(9);
    if (l == line) return colour;
  }
  return "(not drawn)";
}

// The whole program on keys, with the data file given (none: no file), shots when asked.
inline RunResult RunList(const std::string& keys, const std::optional<Bytes>& dataFile,
                         bool shots = false) {
  RunOptions options;
  options.keys = keys;
  options.dataFile = dataFile;
  options.shots = shots;
  return RunProgram(options);
}
