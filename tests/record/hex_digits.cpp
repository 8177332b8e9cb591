// Hexadecimal digits against the C library's own reading and writing of them.
#include "record/hex_digits.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>

TEST(HexDigits, EveryByteReadAsStrtolReadsIt) {
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    char text[2] = {static_cast<char>(byte), '\0'};
    char* end = nullptr;
    long value = std::strtol(text, &end, 16);
    bool digit = std::isxdigit(byte) != 0 && end == text + 1;
    EXPECT_EQ(HexDigitValue(text[0]), digit ? static_cast<int>(value) : -1);
  }
}

TEST(HexDigits, WrittenAsPrintfWritesThem) {
  for (uint64_t value : {uint64_t{0}, uint64_t{0xF}, uint64_t{0xA5}, uint64_t{0x0123456789ABCDEF},
                         uint64_t{0xFEDCBA9876543210}, ~uint64_t{0}}) {
    SCOPED_TRACE(value);
    char upper[17], lower[17], low[3];
    std::snprintf(upper, sizeof upper, "%016llX", static_cast<unsigned long long>(value));
    std::snprintf(lower, sizeof lower, "%016llx", static_cast<unsigned long long>(value));
    std::snprintf(low, sizeof low, "%02x", static_cast<unsigned>(value & 0xFF));
    std::string text = "x";
    AppendHex(&text, value, 16, kUpperHexDigits);
    EXPECT_EQ(text, std::string("x") + upper);
    text.clear();
    AppendHex(&text, value, 16, kLowerHexDigits);
    EXPECT_EQ(text, lower);
    text.clear();
    AppendHex(&text, value, 2, kLowerHexDigits);  // only the low byte
    EXPECT_EQ(text, low);
  }
}
