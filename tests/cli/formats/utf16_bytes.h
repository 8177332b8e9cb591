// UTF-16 text as Excel and some phones save it, for the import tests' fixtures.
#pragma once

#include <string>
#include <string_view>

// UTF-16 as the compiler encodes u"" text, with the byte-order mark first.
inline std::string Utf16(std::u16string_view text, bool littleEndian) {
  std::string bytes = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
  for (char16_t unit : text) {
    char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
    bytes += littleEndian ? low : high;
    bytes += littleEndian ? high : low;
  }
  return bytes;
}
