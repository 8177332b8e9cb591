// Hexadecimal digits, read and written: the key scripts' \xHH, the calendar's "$" numbers,
// quoted-printable text, and the companion's %XX words, hashes and card UIDs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr std::string_view kUpperHexDigits = "0123456789ABCDEF";
inline constexpr std::string_view kLowerHexDigits = "0123456789abcdef";

// The value of one hexadecimal digit of either case, or -1 for any other byte.
constexpr int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// value's low `count` digits appended to text, the most significant first, in the digits of
// `digits` (kUpperHexDigits or kLowerHexDigits).
inline void AppendHex(std::string* text, uint64_t value, int count, std::string_view digits) {
  for (int shift = 4 * (count - 1); shift >= 0; shift -= 4) *text += digits[(value >> shift) & 0xF];
}
