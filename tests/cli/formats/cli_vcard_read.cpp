// The vCard reader's content lines as others use them (the sync rewrites cards line by
// line): each property's raw bytes, its group, parameters and decoded value; the problems
// told; and UTF-8 into the list's ISO-8859-2.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/formats/vcard_read.h"
#include "cli/text/latin2.h"

namespace {

const std::string kText =
    "\xEF\xBB\xBF"
    "BEGIN:VCARD\r\n"
    "VERSION:2.1\r\n"
    "item1.N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Wi=C5=9B=\r\n"
    "niewska;=C5=81ucja\r\n"
    "NOTE;LANGUAGE=\"pl;x:y\":folded\r\n"
    " \tvalue\r\n"
    "TEL;HOME;VOICE:123\r\n"
    "BDAY:19900201\r\n"
    "bday;value=text:unknown\r\n"
    "END:VCARD\r\n"
    "stray\r\n"
    "BEGIN:VCARD\n"
    "FN:Cut Off\n";

TEST(VCardRead, KeepsEachContentLinesBytes) {
  std::vector<std::string> problems;
  std::vector<VCard> cards = ReadVCards(kText, &problems);
  ASSERT_EQ(cards.size(), 1u);
  const VCard& card = cards[0];
  EXPECT_EQ(card.rawBegin, 3u);
  EXPECT_EQ(kText.substr(card.rawBegin, card.rawEnd - card.rawBegin).substr(0, 13),
            "BEGIN:VCARD\r\n");
  EXPECT_TRUE(kText.substr(0, card.rawEnd).ends_with("END:VCARD\r\n"));
  ASSERT_EQ(card.properties.size(), 6u);  // BEGIN and END left out

  const VCardProperty& n = card.properties[1];
  EXPECT_EQ(n.group, "item1");
  EXPECT_EQ(n.name, "N");
  EXPECT_EQ(kText.substr(n.rawBegin, n.rawEnd - n.rawBegin),
            "item1.N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Wi=C5=9B=\r\nniewska;=C5=81ucja\r\n");
  EXPECT_EQ(n.value, "Wi\xC5\x9Bniewska;\xC5\x81ucja");
  ASSERT_NE(n.Param("CHARSET"), nullptr);
  EXPECT_EQ(*n.Param("CHARSET"), "UTF-8");

  const VCardProperty& note = card.properties[2];
  EXPECT_EQ(note.value, "folded\tvalue");
  EXPECT_EQ(*note.Param("LANGUAGE"), "pl;x:y");  // quotes keep ; and : in a parameter
  EXPECT_EQ(kText.substr(note.rawBegin, note.rawEnd - note.rawBegin),
            "NOTE;LANGUAGE=\"pl;x:y\":folded\r\n \tvalue\r\n");

  const VCardProperty& tel = card.properties[3];
  ASSERT_EQ(tel.params.size(), 2u);  // 2.1's bare parameters are types
  EXPECT_EQ(tel.params[0], (std::pair<std::string, std::string>("TYPE", "HOME")));
  EXPECT_EQ(tel.params[1], (std::pair<std::string, std::string>("TYPE", "VOICE")));

  EXPECT_EQ(BirthdayCount(card), 2u);
  EXPECT_EQ(card.properties[5].name, "BDAY");
  EXPECT_EQ(*card.properties[5].Param("VALUE"), "text");

  ContactReading reading = ContactFromVCard(card);  // the first BDAY is the one read
  EXPECT_EQ(reading.skipReason, "");
  EXPECT_EQ(reading.contact, (ContactFields{"\xC5\x81ucja", "Wi\xC5\x9Bniewska", "", 1, 2, 1990}));

  EXPECT_EQ(problems,
            (std::vector<std::string>{"line 11: outside a vCard: left out",
                                      "line 12: a vCard without its END:VCARD: left out"}));
}

TEST(VCardRead, SplitsValuesAtSeparatorsThatAreNotEscaped) {
  EXPECT_EQ(SplitVCardValue("a\\,b,c\\nd,\\\\,e\\x", ','),
            (std::vector<std::string>{"a,b", "c\nd", "\\", "e\\x"}));
}

struct Latin2Case {
  const char* name;
  std::string utf8;
  std::string latin2;
  bool transliterated;
};

const Latin2Case kLatin2Cases[] = {
    {"PolishLetters", "\xC5\x81\xC3\xB3\x64\xC5\xBA \xC5\xBB\xC3\xB3\xC5\x82\xC4\x87",
     "\xA3\xF3\x64\xBC \xAF\xF3\xB3\xE6", false},
    {"LettersItLacks", "\xC3\x85sa \xC3\x98ye \xC5\x92uvre \xC3\xA6", "Asa Oye OEuvre ae", true},
    {"RomanianCommaBelow", "\xC8\x98\xC8\x99\xC8\x9A\xC8\x9B", "\xAA\xBA\xDE\xFE", true},
    {"DecomposedLetters", "Z\xCC\x87o\xCC\x81lta", "\xAF\xF3lta", false},
    {"QuotesAndDashes", "\xE2\x80\x9EJan\xE2\x80\x9D \xE2\x80\x93 \xE2\x80\xA6", "\"Jan\" - ...",
     true},
    {"ControlsBecomeBlanks", "a\tb\nc\x1B", "a b c ", true},
    {"OtherScriptsAndInvalidBytes", "\xD0\x98\xD0\xB2\xC3", "???", true},
};

class Utf8ToLatin2Test : public testing::TestWithParam<Latin2Case> {};

TEST_P(Utf8ToLatin2Test, GivesTheListsBytes) {
  const Latin2Case& c = GetParam();
  Latin2Text got = Utf8ToLatin2(c.utf8);
  EXPECT_EQ(got.bytes, c.latin2);
  EXPECT_EQ(got.transliterated, c.transliterated);
  EXPECT_FALSE(got.cut);
}

INSTANTIATE_TEST_SUITE_P(Cases, Utf8ToLatin2Test, testing::ValuesIn(kLatin2Cases),
                         [](const testing::TestParamInfo<Latin2Case>& param) {
                           return param.param.name;
                         });

TEST(Utf8ToLatin2Test, CutsAt255BytesOnACharacterBoundary) {
  Latin2Text exact = Utf8ToLatin2(std::string(253, 'a') + "\xC5\x81\xC5\x81");
  EXPECT_EQ(exact.bytes, std::string(253, 'a') + "\xA3\xA3");
  EXPECT_FALSE(exact.cut);
  Latin2Text over = Utf8ToLatin2(std::string(254, 'a') + "\xC5\x93");  // œ is "oe": both or neither
  EXPECT_EQ(over.bytes, std::string(254, 'a'));
  EXPECT_TRUE(over.cut);
}

}  // namespace
