// The month view's scenarios share this: people written out byte by byte, and a model of
// one drawing of a month, built here from the calendar of the standard library and the
// record-by-record algorithm, that gives the trace lines the runner must write.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/support.h"

struct Someone {
  std::string first, last, nick;
  uint16_t day, month, year;
};

inline Bytes FileOf(const std::vector<Someone>& people) {
  Bytes out;
  out.reserve(people.size() * 774);
  for (const Someone& p : people) {
    Bytes one = RecordBytes(p.first, p.last, p.nick, p.day, p.month, p.year);
    out.insert(out.end(), one.begin(), one.end());
  }
  return out;
}

inline const char* const kMonthTitles[13] = {
    "",       "Styczen",  "Luty",     "Marzec",      "Kwiecien", "Maj",     "Czerwiec",
    "Lipiec", "Sierpien", "Wrzesien", "Pazdziernik", "Listopad", "Grudzien"};

inline std::string Call(const std::string& name, std::initializer_list<int> numbers) {
  std::string out = name;
  for (int n : numbers) out += " " + std::to_string(n);
  return out;
}

inline std::string TextAt(int x, int y, const std::string& text) {
  return Call("OutTextXY", {x, y}) + " " + Quoted(text);
}

// Monday 1 to Sunday 7, and the month's length, from the standard library's calendar.
inline int FirstColumn(int month, int year) {
  using namespace std::chrono;
  return static_cast<int>(weekday{sys_days{::std::chrono::year{year} / month / 1}}.iso_encoding());
}
inline int MonthLength(int month, int year) {
  using namespace std::chrono;
  return static_cast<int>(static_cast<unsigned>(year_month_day_last{
      ::std::chrono::year{year}, month_day_last{::std::chrono::month(static_cast<unsigned>(
                                     month))}}.day()));
}

// The margin line of someone born on day: cut at 255 like every text.
inline std::string MarginLine(const Someone& p, int day) {
  std::string nickPart = p.nick.empty() ? " " : " \"" + p.nick + "\" ";
  std::string line =
      std::to_string(day) + " - Urodziny " + p.first + nickPart.substr(0, 255) + p.last;
  return line.substr(0, 255);
}

struct Frame {
  int maxX = 639;
  int maxY = 479;
};

// The lines of one drawing up to and including FileOpen.
inline std::vector<std::string> DrawingHead(int month, int year, Frame c = {}) {
  int cx = c.maxX / 2;
  // DrawBanner(cx + 100, 40, 20, 160): k 20, h 10, x0 = x - 80
  int x0 = cx + 100 - 80;
  std::vector<std::string> out = {
      "ClearDevice",
      "SetColor 1",
      "SetTextStyle 2 0 5",
      Call("Line", {x0 + 150, 50, x0 + 170, 30}),
      Call("MoveTo", {x0 + 150, 50}),
      Call("LineTo", {x0 - 10, 50}),
      Call("LineTo", {x0 - 30, 30}),
      Call("LineTo", {x0 - 10, 10}),
      Call("LineTo", {x0 + 150, 10}),
      Call("LineTo", {x0 + 170, 30}),
      TextAt(cx + 40, 25, std::string(kMonthTitles[month]) + " " + std::to_string(year))};
  for (int i = 0; i <= 6; ++i)
    out.push_back(
        Call("Line", {200, (c.maxY - 200) / 6 * i + 100, c.maxX, (c.maxY - 200) / 6 * i + 100}));
  for (int i = 0; i <= 7; ++i)
    out.push_back(Call(
        "Line", {(c.maxX - 200) / 7 * i + 200, 100, (c.maxX - 200) / 7 * i + 200, c.maxY - 100}));
  out.push_back("FileOpen");
  return out;
}

// Where day's number stands.
struct Cell {
  int x, y;
};
inline Cell DayCell(int day, int month, int year, Frame c = {}) {
  int index = FirstColumn(month, year) + day - 1;  // cells count from 1, Monday of row 0
  int row = (index - 1) / 7;
  int column = index - 7 * row;
  return {(c.maxX - 200) / 7 * column + 175, (c.maxY - 200) * row / 6 + 125};
}

// The lines of day's scan: the rewind's style, the day's birthdays in file order, its number.
inline void AppendDay(std::vector<std::string>* out, const std::vector<Someone>& people, int day,
                      int month, int year, int* lineCount, Frame c = {}) {
  out->push_back("SetColor 1");
  out->push_back("SetTextStyle 2 0 5");
  for (const Someone& p : people) {
    if (p.month != month || p.day != day) continue;
    out->insert(out->end(),
                {"SetTextStyle 2 0 3", "SetColor 1",
                 TextAt(10, static_cast<int16_t>(10 * *lineCount + 10), MarginLine(p, day)),
                 "SetTextStyle 2 0 7", "SetColor 12"});
    ++*lineCount;
  }
  Cell cell = DayCell(day, month, year, c);
  out->push_back(TextAt(cell.x, cell.y, std::to_string(day)));
}

// One whole drawing of month over people, from ClearDevice to FileClose.
inline std::vector<std::string> Drawing(const std::vector<Someone>& people, int month, int year,
                                        Frame c = {}) {
  std::vector<std::string> out = DrawingHead(month, year, c);
  int lineCount = 0;
  for (int day = 1; day <= MonthLength(month, year); ++day)
    AppendDay(&out, people, day, month, year, &lineCount, c);
  out.push_back("FileClose");
  return out;
}

// The month drawings in a trace: each from its ClearDevice to its FileClose, or to the
// program's end (without the Exit line) when it ended inside one.
inline std::vector<std::vector<std::string>> DrawingsIn(const std::vector<std::string>& trace) {
  std::vector<std::vector<std::string>> out;
  for (size_t i = 0; i + 3 < trace.size(); ++i) {
    if (trace[i] != "ClearDevice" || trace[i + 1] != "SetColor 1" ||
        trace[i + 2] != "SetTextStyle 2 0 5" || trace[i + 3].rfind("Line ", 0) != 0)
      continue;
    std::vector<std::string> one;
    size_t j = i;
    for (; j < trace.size() && trace[j].rfind("Exit ", 0) != 0 && trace[j] != "EndOfScript"; ++j) {
      one.push_back(trace[j]);
      if (trace[j] == "FileClose") break;
    }
    out.push_back(one);
    i = j;
  }
  return out;
}

// The month view entered at once after the intro (Enter chooses "Pokaz urodziny"), then
// keys, with file as urodziny.dat (none: no file) and today's date fixed.
inline RunResult RunOnFile(std::optional<Bytes> file, const std::string& today = "2024-09-15",
                           const std::string& keys = "", bool shots = false) {
  RunOptions options;
  options.keys = "enter" + (keys.empty() ? "" : " " + keys);
  options.today = today;
  options.shots = shots;
  options.dataFile = std::move(file);
  return RunProgram(options);
}

inline RunResult RunMonth(const std::vector<Someone>& people, const std::string& today,
                          const std::string& keys = "", bool shots = false) {
  return RunOnFile(FileOf(people), today, keys, shots);
}
