// The companion's text conversion: ISO-8859-2 list bytes to UTF-8 and back, against
// Python's own ISO-8859-2 codec; other character sets; and printable lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "cli/text/latin2.h"
#include "tests/support/support.h"

namespace {

struct TextCase {
  const char* name;
  std::string latin2;  // the list's bytes
  std::string utf8;    // what must come out
};

const std::string kFffd = "\xEF\xBF\xBD";

const TextCase kLatin2Cases[] = {
    {"Ascii", "Jan Kowalski", "Jan Kowalski"},
    {"Lodz", "\xA3\xF3\x64\xBC", "\xC5\x81\xC3\xB3\x64\xC5\xBA"},      // Łódź
    {"Zolc", "\xAF\xF3\xB3\xE6", "\xC5\xBB\xC3\xB3\xC5\x82\xC4\x87"},  // Żółć
    {"SmallN", "\xF1", "\xC5\x84"},                                    // ń
    {"NoBreakSpace", "\xA0", "\xC2\xA0"},
    {"EscBel", "a\x1B[31mb\x07", "a" + kFffd + "[31mb" + kFffd},
    {"DelAndCsi",
     "\x7F\x9B"
     "2J",
     kFffd + kFffd + "2J"},
    {"C1Range", "\x80\x9F", kFffd + kFffd},
    {"LineBreaks", "a\r\nb", "a" + kFffd + kFffd + "b"},
};

class Latin2Test : public testing::TestWithParam<TextCase> {};

TEST_P(Latin2Test, GivesUtf8WithNoControls) {
  const TextCase& c = GetParam();
  std::string got = Latin2ToUtf8(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(c.latin2.data()), c.latin2.size()));
  EXPECT_EQ(got, c.utf8);
}

INSTANTIATE_TEST_SUITE_P(Cases, Latin2Test, testing::ValuesIn(kLatin2Cases),
                         [](const testing::TestParamInfo<TextCase>& param) {
                           return param.param.name;
                         });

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

// ---- every byte against Python's codec

// For each byte 0 to 255, Python's ISO-8859-2 character, as the hex of its UTF-8 and the
// hex of the UTF-8 shown for it (U+FFFD for a control character, by Unicode's category).
constexpr const char* kPythonTable = R"(
import unicodedata
for byte in range(256):
    char = bytes([byte]).decode("iso-8859-2")
    shown = "\ufffd" if unicodedata.category(char) == "Cc" else char
    print(byte, char.encode("utf-8").hex(), shown.encode("utf-8").hex())
)";

struct PythonByte {
  std::string exact;  // the character's UTF-8
  std::string shown;  // what a display must give
};

std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (size_t at = 0; at + 1 < hex.size(); at += 2)
    bytes += static_cast<char>(std::stoi(hex.substr(at, 2), nullptr, 16));
  return bytes;
}

const std::vector<PythonByte>& PythonBytes() {
  static const std::vector<PythonByte> table = [] {
    std::vector<PythonByte> made(256);
    std::string output, errors;
    int status = RunCommand({"/usr/bin/env", "python3", "-c", kPythonTable}, MakeTempDir(), &output,
                            &errors);
    EXPECT_EQ(status, 0) << errors;
    std::istringstream lines(output);
    int byte, count = 0;
    std::string exact, shown;
    while (lines >> byte >> exact >> shown) {
      made.at(static_cast<size_t>(byte)) = {FromHex(exact), FromHex(shown)};
      ++count;
    }
    EXPECT_EQ(count, 256) << output;
    return made;
  }();
  return table;
}

std::string Hex(const std::string& bytes) {
  std::string hex;
  char two[3];
  for (unsigned char c : bytes) {
    std::snprintf(two, sizeof two, "%02X", c);
    hex += two;
  }
  return hex;
}

TEST(Latin2Table, EveryByteAsPythonShowsIt) {
  for (int code = 0; code < 256; ++code) {
    auto byte = static_cast<uint8_t>(code);
    EXPECT_EQ(Hex(Latin2ToUtf8(std::span<const uint8_t>(&byte, 1))), Hex(PythonBytes()[byte].shown))
        << code;
  }
}

// Every character of the set that is not a control comes back as its one byte, exactly.
TEST(Latin2Table, EveryCharacterOfTheSetBackToItsByte) {
  for (int code = 0; code < 256; ++code) {
    const PythonByte& python = PythonBytes()[static_cast<size_t>(code)];
    if (python.exact != python.shown) continue;  // a control: written as a blank
    Latin2Text back = Utf8ToLatin2(python.exact);
    EXPECT_EQ(Hex(back.bytes), Hex(std::string(1, static_cast<char>(code)))) << code;
    EXPECT_FALSE(back.transliterated) << code;
  }
}

// ISO-8859-2 named in a card converts every byte, controls too, as Python's codec does.
TEST(Latin2Table, CharsetNamesOfTheSetGiveEveryCharacterExactly) {
  std::string all, expected;
  for (int code = 0; code < 256; ++code) {
    all += static_cast<char>(code);
    expected += PythonBytes()[static_cast<size_t>(code)].exact;
  }
  for (const char* name :
       {"ISO-8859-2", "iso-8859-2", "ISO_8859-2", "ISO8859-2", "latin2", "L2", "iso-ir-101"}) {
    std::string utf8;
    ASSERT_TRUE(CharsetToUtf8(name, all, &utf8)) << name;
    EXPECT_EQ(Hex(utf8), Hex(expected)) << name;
  }
}

struct CharsetCase {
  const char* name;
  std::string charset;
  std::string bytes;
  bool converts;
  std::string utf8;  // when it converts
};
void PrintTo(const CharsetCase& c, std::ostream* out) { *out << c.name; }

const CharsetCase kCharsetCases[] = {
    {"Windows1250", "CP1250", "\x8C\x9F", true, "\xC5\x9A\xC5\xBA"},  // Śź
    {"Latin1", "ISO-8859-1", "\xC5sa", true, "\xC3\x85sa"},
    {"UnknownSet", "NO-SUCH-SET", "abc", false, ""},
    {"ByteNotInTheSet", "CP1250",
     "a\x81"
     "b",
     false, ""},
    {"AsciiHighByte", "ASCII", "\xFF", false, ""},
    {"CutSequence", "UTF-16LE", "A", false, ""},
    {"OptionsInTheName", "ISO-8859-2//TRANSLIT", "a", false, ""},
    {"PathInTheName", "../ISO-8859-2", "a", false, ""},
    {"EmptyName", "", "a", false, ""},
};

class CharsetTest : public testing::TestWithParam<CharsetCase> {};

// A set that cannot convert the value says so, and leaves the text as it was: never a
// replacement character in the place of what it could not read.
TEST_P(CharsetTest, ConvertsOrSaysItCannot) {
  const CharsetCase& c = GetParam();
  std::string utf8 = "before";
  EXPECT_EQ(CharsetToUtf8(c.charset, c.bytes, &utf8), c.converts);
  EXPECT_EQ(Hex(utf8), Hex(c.converts ? c.utf8 : "before"));
}

INSTANTIATE_TEST_SUITE_P(Cases, CharsetTest, testing::ValuesIn(kCharsetCases),
                         [](const testing::TestParamInfo<CharsetCase>& param) {
                           return param.param.name;
                         });

// ---- printable lines

const TextCase kPrintableCases[] = {
    {"Plain", "/home/ola/urodziny.dat", "/home/ola/urodziny.dat"},
    {"Polish", "\xC5\x81\xC3\xB3\x64\xC5\xBA", "\xC5\x81\xC3\xB3\x64\xC5\xBA"},
    {"Escape", "a\x1B]0;x\x07", "a" + kFffd + "]0;x" + kFffd},
    {"Utf8C1",
     "\xC2\x9B"
     "2J",
     kFffd + "2J"},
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
                         [](const testing::TestParamInfo<TextCase>& param) {
                           return param.param.name;
                         });

}  // namespace
