// The window's text input as key codes (TranslateText, SDL's UTF-8 to the list's bytes): a
// letter ISO-8859-2 has stays its byte, one it lacks becomes its nearest form, never nothing,
// and that form is the one the companion's import writes for the same letter (the built
// companion is the peer here: both must give the same bytes for one name).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sdl/sdl_keys.h"
#include "tests/support/support.h"

static std::string Typed(const std::string& utf8) {
  uint8_t chars[256];
  int n = TranslateText(utf8.c_str(), chars, static_cast<int>(sizeof chars));
  return std::string(reinterpret_cast<const char*>(chars), static_cast<size_t>(n));
}

TEST(KeysText, TypedTextBecomesTheListsBytes) {
  struct Case {
    const char* what;
    const char* utf8;
    const char* bytes;  // ISO-8859-2, written out here
  };
  const Case cases[] = {
      {"ASCII", "Jan 2", "Jan 2"},
      {"Polish letters",
       "\xC5\x81\xC3\xB3"
       "d\xC5\xBA",
       "\xA3\xF3"
       "d\xBC"},  // Łódź
      {"other letters of the set",
       "Zo\xC3\xA9 M\xC3\xBCller-\xC5\x9E"
       "ahin",
       "Zo\xE9 M\xFCller-\xAA"
       "ahin"},
      {"the no-break space and signs", "\xC2\xA0\xC2\xA7\xC3\x97", "\xA0\xA7\xD7"},  // nbsp § ×
      {"a letter the set lacks: its bare letter", "\xC3\x85sa", "Asa"},              // Åsa
      {"another mark the set has",
       "\xC8\x99"
       "tefan",
       "\xBAtefan"},                                                  // ș: ş
      {"two letters for one", "\xC5\x92uvre \xC3\x86", "OEuvre AE"},  // Œuvre Æ
      {"a sign as letters", "5\xE2\x82\xAC \xC2\xBD", "5EUR 1/2"},    // 5€ ½
      {"a combining mark on its letter",
       "Zo"
       "e\xCC\x81 A\xCC\x8A",
       "Zo\xE9 A"},  // e + acute, A + ring
      {"a mark the set cannot put on", "x\xCC\x81", "x"},
      {"a wide space and one of no width",
       "a\xE2\x80\x83"
       "b\xE2\x80\x8B"
       "c",
       "a bc"},
      {"a character with no near form", "\xE6\x9D\xB1 \xF0\x9F\x8E\x82", "? ?"},  // 東 🎂
      {"controls and broken UTF-8",
       "a\x01\xC2\x85"
       "b\x80\xC3",
       "ab"},
  };
  for (const Case& c : cases) EXPECT_EQ(Typed(c.utf8), c.bytes) << c.what;
}

// A nearest form is given whole or not at all, so the count never passes max.
TEST(KeysText, ANearestFormIsNeverCut) {
  uint8_t chars[8];
  struct Case {
    const char* utf8;
    int max;
    const char* bytes;
  };
  const Case cases[] = {
      {"ab\xE2\x82\xAC", 4, "ab"}, {"ab\xE2\x82\xAC", 5, "abEUR"}, {"\xC3\x85\xC3\x85", 1, "A"}};
  for (const Case& c : cases) {
    int n = TranslateText(c.utf8, chars, c.max);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(chars), static_cast<size_t>(n)), c.bytes)
        << c.max;
  }
}

// Every letter of the Latin blocks from U+00C0 to U+024F, typed, gives what the companion's
// import writes for a contact of that first name.
TEST(KeysText, TypedLettersMatchTheImport) {
  std::vector<std::string> names;
  for (char32_t code = 0xC0; code < 0x250; code += 8) {
    std::string name;
    for (char32_t c = code; c < code + 8 && c < 0x250; ++c) {
      if (c == 0xD7 || c == 0xF7) continue;  // signs, not letters
      name += static_cast<char>(0xC0 | (c >> 6));
      name += static_cast<char>(0x80 | (c & 0x3F));
    }
    names.push_back(name);
  }
  std::string dir = MakeTempDir();
  std::string cards;
  for (size_t i = 0; i < names.size(); ++i)
    cards += "BEGIN:VCARD\r\nVERSION:4.0\r\nN:Nowak;" + names[i] + ";;;\r\nBDAY:2000-01-" +
             (i < 9 ? "0" : "") + std::to_string(i + 1 > 28 ? 28 : i + 1) + "\r\nEND:VCARD\r\n";
  WriteBytes(dir + "/cards.vcf", Bytes(cards.begin(), cards.end()));
  WriteBytes(dir + "/urodziny.dat", {});
  std::string out, errors;
  ASSERT_EQ(RunCommand({SOL_CLI, "import", "--file", dir + "/urodziny.dat", dir + "/cards.vcf"},
                       dir, &out, &errors),
            0)
      << out << errors;
  Bytes list = ReadBytes(dir + "/urodziny.dat");
  ASSERT_EQ(list.size(), names.size() * 774) << out << errors;
  for (size_t i = 0; i < names.size(); ++i) {
    const uint8_t* slot = list.data() + i * 774;  // the first name: a length byte, then the bytes
    std::string imported(reinterpret_cast<const char*>(slot + 1), slot[0]);
    EXPECT_EQ(Typed(names[i]), imported) << "letters from U+" << std::hex << (0xC0 + 8 * i);
  }
}
