// Fuzz target: TextToNumber on any text, against a reading built on std::from_chars.
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "calendar/convert.h"
#include "tests/fuzz/fuzz_check.h"

static bool AllDigits(std::string_view text, int base) {
  for (char c : text) {
    bool digit = (c >= '0' && c <= '9') ||
                 (base == 16 && ((c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')));
    if (!digit) return false;
  }
  return !text.empty();
}

// Blanks, a sign, decimal digits or "$" and hex digits, nothing after; a signed 32-bit
// decimal or a 32-bit hex pattern; anything else is 0; the low 16 bits are the result.
static uint16_t Expected(std::string_view text) {
  size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return 0;
  text.remove_prefix(start);
  bool negative = false;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (!text.empty() && text[0] == '$') {
    base = 16;
    text.remove_prefix(1);
  }
  if (!AllDigits(text, base)) return 0;
  uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (error != std::errc() || end != text.data() + text.size()) return 0;
  if (base == 10 && value > (negative ? 2147483648u : 2147483647u)) return 0;
  if (base == 16 && value > 0xFFFFFFFFu) return 0;
  uint32_t bits = static_cast<uint32_t>(value);
  if (negative) bits = 0u - bits;
  return static_cast<uint16_t>(bits);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ShortText text{};
  text.length = static_cast<uint8_t>(size > kShortTextMax ? kShortTextMax : size);
  if (text.length > 0) std::memcpy(text.chars, data, text.length);
  std::string_view typed(reinterpret_cast<const char*>(text.chars), text.length);
  uint16_t expected = Expected(typed);
  uint16_t value = TextToNumber(&text);
  FuzzCheck(value == expected, "TextToNumber differs from the reference reading");
  FuzzCheck(text.length == 0, "TextToNumber left its text non-empty");
  return 0;
}
