// The runner's trace file: one line per call, numbers in decimal, texts quoted and escaped.
#include "platform/trace.h"

#include <cstdio>

static FILE* traceFile = nullptr;  // open only in the runner, when --trace is given
bool traceOn = false;

bool TraceOpen(const char* path) {
  traceFile = std::fopen(path, "w");
  traceOn = traceFile != nullptr;
  return traceOn;
}

bool TraceClose() {
  if (traceFile == nullptr) return true;
  bool written = std::ferror(traceFile) == 0;
  written = std::fclose(traceFile) == 0 && written;
  traceFile = nullptr;
  traceOn = false;
  return written;
}

static void PutNumbers(const char* name, std::initializer_list<long> numbers) {
  std::fputs(name, traceFile);
  for (long n : numbers) std::fprintf(traceFile, " %ld", n);
}

void TraceLine(const char* name, std::initializer_list<long> numbers) {
  if (traceFile == nullptr) return;
  PutNumbers(name, numbers);
  std::fputc('\n', traceFile);
}

void TraceLineWithText(const char* name, std::initializer_list<long> numbers, const ShortText& text,
                       const char* after) {
  if (traceFile == nullptr) return;
  PutNumbers(name, numbers);
  std::fputs(" \"", traceFile);
  for (int i = 0; i < text.length; ++i) {
    uint8_t c = text.chars[i];
    if (c < 0x20 || c > 0x7E || c == '"' || c == '\\')
      std::fprintf(traceFile, "\\x%02X", c);
    else
      std::fputc(c, traceFile);
  }
  std::fputc('"', traceFile);
  if (after != nullptr) std::fprintf(traceFile, " %s", after);
  std::fputc('\n', traceFile);
}
