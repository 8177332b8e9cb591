// The companion's text conversion: ISO-8859-2 list bytes to UTF-8, and printable lines.
#include <gtest/gtest.h>

#include <string>

#include "cli/text.h"

namespace {

struct TextCase {
  const char* name;
  std::string latin2;  // the list's bytes
  std::string utf8;    // what must come out
};

const std::string kFffd = "\xEF\xBF\xBD";

const TextCase kLatin2Cases[] = {
    {"Ascii", "Jan Kowalski", "Jan Kowalski"},
    {"Lodz", "\xA3\xF3\x64\xBC", "\xC5\x81\xC3\xB3\x64\xC5\xBA"},                // Łódź
    {"Zolc", "\xAF\xF3\xB3\xE6", "\xC5\xBB\xC3\xB3\xC5\x82\xC4\x87"},            // Żółć
    {"SmallN", "\xF1", "\xC5\x84"},                                              // ń
    {"NoBreakSpace", "\xA0", "\xC2\xA0"},
    {"EscBel", "a\x1B[31mb\x07", "a" + kFffd + "[31mb" + kFffd},
    {"DelAndCsi", "\x7F\x9B" "2J", kFffd + kFffd + "2J"},
    {"C1Range", "\x80\x9F", kFffd + kFffd},
    {"LineBreaks", "a\r\nb", "a" + kFffd + kFffd + "b"},
};

class Latin2Test : public testing::TestWithParam<TextCase> {};

TEST_P(Latin2Test, GivesUtf8WithNoControls) {
  const TextCase& c = GetParam();
  std::string got = Latin2ToUtf8(std::span<const uint8_t>(
      reinterpret_cast<const uint8_t*>(c.latin2.data()), c.latin2.size()));
  EXPECT_EQ(got, c.utf8);
}

INSTANTIATE_TEST_SUITE_P(Cases, Latin2Test, testing::ValuesIn(kLatin2Cases),
                         [](const testing::TestParamInfo<TextCase>& param) { return param.param.name; });

// Every one of the 256 bytes: nothing below U+0020, no DEL and no C1 character comes out.
TEST(Latin2Test, NoByteGivesAControlCharacter) {
  for (int code = 0; code < 256; ++code) {
    uint8_t byte = static_cast<uint8_t>(code);
    std::string out = Latin2ToUtf8(std::span<const uint8_t>(&byte, 1));
    ASSERT_FALSE(out.empty()) << code;
    auto lead = static_cast<unsigned char>(out[0]);
    EXPECT_FALSE(lead < 0x20 || lead == 0x7F) << code;
    EXPECT_FALSE(lead == 0xC2 && static_cast<unsigned char>(out[1]) < 0xA0) << code;
  }
}

// Every byte at every place of a long name (where the conversion takes eight plain bytes
// at a time) comes out as it does alone, and the plain bytes around it as themselves; in
// JSON text too.
TEST(Latin2Test, EveryByteAtEveryPlaceOfALongName) {
  for (int code = 0; code < 256; ++code) {
    uint8_t byte = static_cast<uint8_t>(code);
    std::string alone = Latin2ToUtf8(std::span<const uint8_t>(&byte, 1));
    for (size_t place = 0; place < 20; ++place) {
      std::string name(20, 'a');
      name[place] = static_cast<char>(byte);
      std::string expected = std::string(place, 'a') + alone + std::string(19 - place, 'a');
      std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(name.data()), name.size());
      EXPECT_EQ(Latin2ToUtf8(bytes), expected) << "byte " << code << " at " << place;
      // and inside a JSON string, where a quote and a backslash take a backslash
      std::string json(bytes.size() * 3, '\0');
      json.resize(static_cast<size_t>(Latin2ToJsonText(bytes, json.data()) - json.data()));
      std::string escaped = code == '"' || code == '\\' ? "\\" + alone : alone;
      EXPECT_EQ(json, std::string(place, 'a') + escaped + std::string(19 - place, 'a'))
          << "byte " << code << " at " << place << " in JSON";
    }
  }
}

const TextCase kPrintableCases[] = {
    {"Plain", "/home/ola/urodziny.dat", "/home/ola/urodziny.dat"},
    {"Polish", "\xC5\x81\xC3\xB3\x64\xC5\xBA", "\xC5\x81\xC3\xB3\x64\xC5\xBA"},
    {"Escape", "a\x1B]0;x\x07", "a" + kFffd + "]0;x" + kFffd},
    {"Utf8C1", "\xC2\x9B" "2J", kFffd + "2J"},
    {"InvalidByte", "a\xFFz", "a" + kFffd + "z"},
    {"Overlong", "\xC0\xAF", kFffd + kFffd},
    {"CutSequence", "\xC5", kFffd},
    {"Surrogate", "\xED\xA0\x80", kFffd + kFffd + kFffd},
};

class PrintableTest : public testing::TestWithParam<TextCase> {};

TEST_P(PrintableTest, ReplacesWhatCouldDriveATerminal) {
  EXPECT_EQ(PrintableUtf8(GetParam().latin2), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(Cases, PrintableTest, testing::ValuesIn(kPrintableCases),
                         [](const testing::TestParamInfo<TextCase>& param) { return param.param.name; });

}  // namespace
