// The runner's trace: one line per call, written only when a trace file is open.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "record/short_text.h"

bool TraceOpen(const char* path);
bool TraceClose();  // false when some of the trace could not be written
// name, then the numbers, then (when given) the text in quotes: "OutTextXY 264 30 \"SOLBERIANTUS\"".
void Trace(const char* name, std::initializer_list<long> numbers = {});
void TraceWithText(const char* name, std::initializer_list<long> numbers, const ShortText& text,
                   const char* after = nullptr);  // a word after the text: "InitGraph \"bgi\" ok"
