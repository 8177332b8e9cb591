// The runner's trace: one line per call, written only when a trace file is open.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "record/short_text.h"

bool TraceOpen(const char* path);
bool TraceClose();  // false when some of the trace could not be written

// Whether a trace file is open; seen here so that a call not traced costs one test.
extern bool traceOn;

void TraceLine(const char* name, std::initializer_list<long> numbers);
void TraceLineWithText(const char* name, std::initializer_list<long> numbers, const ShortText& text,
                       const char* after);

// The numbers gathered only once a line is written, out of the caller's way: a call not
// traced then sets nothing up.
template <typename... Numbers>
[[gnu::noinline, gnu::cold]] void TraceNumbers(const char* name, Numbers... numbers) {
  TraceLine(name, {static_cast<long>(numbers)...});
}

// name, then the numbers, then (when given) the text in quotes: "OutTextXY 264 30 \"SOLBERIANTUS\"".
template <typename... Numbers>
inline void Trace(const char* name, Numbers... numbers) {
  if (traceOn) TraceNumbers(name, numbers...);
}
inline void TraceWithText(
    const char* name, std::initializer_list<long> numbers, const ShortText& text,
    const char* after = nullptr) {  // a word after the text: "InitGraph \"bgi\" ok"
  if (traceOn) TraceLineWithText(name, numbers, text, after);
}
