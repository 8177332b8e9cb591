// Number and text conversion: decimal output and the reading of typed numbers.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "calendar/convert.h"

static std::string Text(const ShortText& t) {
  return std::string(reinterpret_cast<const char*>(t.chars), t.length);
}

static ShortText Make(const std::string& s) {
  ShortText t{};
  t.length = static_cast<uint8_t>(s.size());
  for (size_t i = 0; i < s.size(); ++i) t.chars[i] = static_cast<uint8_t>(s[i]);
  return t;
}

TEST(NumberToText, EveryValueReadsBack) {
  EXPECT_EQ(Text(NumberToText(0)), "0");
  EXPECT_EQ(Text(NumberToText(7)), "7");
  EXPECT_EQ(Text(NumberToText(1980)), "1980");
  EXPECT_EQ(Text(NumberToText(65535)), "65535");
  for (uint32_t v = 0; v < 65536; ++v) {
    ShortText text = NumberToText(static_cast<uint16_t>(v));
    ASSERT_EQ(Text(text), std::to_string(v));
    ASSERT_EQ(TextToNumber(&text), v);
  }
}

TEST(TextToNumber, ValidWrappedAndInvalidTexts) {
  struct Case {
    std::string text;
    uint16_t value;
  };
  const Case kCases[] = {
      // valid
      {"1980", 1980},
      {" 7", 7},
      {"   7", 7},
      {"0007", 7},
      {"+5", 5},
      {"-0", 0},
      {"$1F", 31},
      {"$1f", 31},
      {"$fFfF", 65535},
      {"$000000001", 1},
      {"+$10", 16},
      {" -7", 65529},
      {std::string(254, '0') + "5", 5},
      // past 16 bits: the low 16 bits
      {"-1", 65535},
      {"70000", 4464},
      {"65535", 65535},
      {"65536", 0},
      {"-65535", 1},
      {"99999", 34463},
      {"2147483647", 65535},
      {"-2147483647", 1},
      {"-2147483648", 0},
      {"-00000000002147483647", 1},
      {"-$10", 65520},
      {"$FFFFFFFF", 65535},
      {"$0000000FFFFFFFF", 65535},
      {"-$FFFFFFFF", 1},
      {"$7FFFFFFF", 65535},
      {"-$80000001", 65535},
      {"$10000", 0},
      {"$12345678", 0x5678},
      // invalid: 0
      {"", 0},
      {" ", 0},
      {std::string(255, ' '), 0},
      {"7 ", 0},
      {"12abc", 0},
      {"12.5", 0},
      {"0x10", 0},
      {"+", 0},
      {"-", 0},
      {"$", 0},
      {"+$", 0},
      {"-$", 0},
      {"$-10", 0},
      {"- 7", 0},
      {"+ 7", 0},
      {"--7", 0},
      {"+-7", 0},
      {"\t7", 0},
      {"7\t", 0},
      {"1$", 0},
      {"$G", 0},
      {"$1F ", 0},
      {"$ 1", 0},
      {"2147483648", 0},
      {"-2147483649", 0},
      {"99999999999", 0},
      {"$100000000", 0},
      {"$1000000000000000", 0},
      {"7\xF1", 0},
      {std::string("7\0", 2), 0},
      {"\xA0"
       "7",
       0},
  };
  for (const Case& c : kCases) {
    ShortText text = Make(c.text);
    EXPECT_EQ(TextToNumber(&text), c.value) << '"' << c.text << '"';
    EXPECT_EQ(text.length, 0) << '"' << c.text << '"';
  }
}
