// Number and text conversion: decimal output, and the reading of what the user typed.
#include "calendar/convert.h"

#include "record/hex_digits.h"

ShortText NumberToText(uint16_t value) {
  uint8_t digits[5];  // 65535 has five
  int count = 0;
  do {
    digits[count++] = static_cast<uint8_t>('0' + value % 10);
    value = static_cast<uint16_t>(value / 10);
  } while (value != 0);
  ShortText text{};
  text.length = static_cast<uint8_t>(count);
  for (int i = 0; i < count; ++i) text.chars[i] = digits[count - 1 - i];
  return text;
}

// The 32-bit value of the text, or 0 when it is not a number: blanks, a sign, then decimal
// digits or "$" and hex digits, and nothing after them.
static uint32_t ReadNumber(const ShortText& text) {
  int i = 0;
  const int n = text.length;
  while (i < n && text.chars[i] == ' ') ++i;  // only the space is a blank
  bool negative = false;
  if (i < n && (text.chars[i] == '+' || text.chars[i] == '-')) negative = text.chars[i++] == '-';
  uint64_t value = 0;
  if (i < n && text.chars[i] == '$') {
    if (++i == n) return 0;
    for (; i < n; ++i) {
      int digit = HexDigitValue(static_cast<char>(text.chars[i]));
      if (digit < 0) return 0;
      value = value * 16 + static_cast<uint64_t>(digit);
      if (value > 0xFFFFFFFFu) return 0;  // more than 32 bits
    }
  } else {
    if (i == n) return 0;
    for (; i < n; ++i) {
      uint8_t c = text.chars[i];
      if (c < '0' || c > '9') return 0;
      value = value * 10 + (c - '0');
      if (value > 2147483648u) return 0;  // past every signed 32-bit magnitude
    }
    if (!negative && value > 2147483647u) return 0;
  }
  uint32_t bits = static_cast<uint32_t>(value);  // hex reads as its 32-bit pattern
  return negative ? 0u - bits : bits;
}

uint16_t TextToNumber(ShortText* text) {
  uint16_t value = static_cast<uint16_t>(ReadNumber(*text));  // the low 16 bits
  text->length = 0;
  return value;
}
