// The vCard writer's parts that the address-book sync also uses: folding, escaping, the
// person's lines and the UID.
#include <gtest/gtest.h>

#include <string>

#include "cli/formats/vcard_write.h"

namespace {

std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

struct TextCase {
  const char* name;
  std::string in;
  std::string out;
};
void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

const std::string kZ = "\xC5\xBC";             // ż, two octets
const std::string kFace = "\xF0\x9F\x98\x80";  // four octets

const TextCase kFoldCases[] = {
    {"Short", "FN:Jan", "FN:Jan\r\n"},
    {"Exactly75", Repeat("a", 75), Repeat("a", 75) + "\r\n"},
    {"Octet76Folds", Repeat("a", 76), Repeat("a", 75) + "\r\n a\r\n"},
    {"ContinuationHolds74", Repeat("a", 150),
     Repeat("a", 75) + "\r\n " + Repeat("a", 74) + "\r\n a\r\n"},
    {"TwoOctetLetterAtTheEdge", Repeat("a", 74) + kZ, Repeat("a", 74) + "\r\n " + kZ + "\r\n"},
    {"FourOctetsAtTheEdge", Repeat("a", 73) + kFace, Repeat("a", 73) + "\r\n " + kFace + "\r\n"},
    {"LetterEndsAt75", Repeat("a", 73) + kZ + "b", Repeat("a", 73) + kZ + "\r\n b\r\n"},
    {"StrayContinuationBytes", Repeat("\x80", 80),
     Repeat("\x80", 75) + "\r\n " + Repeat("\x80", 5) + "\r\n"},
};

class Fold : public testing::TestWithParam<TextCase> {};
TEST_P(Fold, GivesTheseLines) { EXPECT_EQ(FoldContentLine(GetParam().in), GetParam().out); }
INSTANTIATE_TEST_SUITE_P(Cases, Fold, testing::ValuesIn(kFoldCases),
                         [](const testing::TestParamInfo<TextCase>& param) {
                           return param.param.name;
                         });

const TextCase kEscapeCases[] = {
    {"Plain", "Jan Kowalski", "Jan Kowalski"},
    {"Backslash", "a\\b", "a\\\\b"},
    {"CommaAndSemicolon", "a,b;c", "a\\,b\\;c"},
    {"LineBreaks", "1\r\n2\r3\n4", "1\\n2\\n3\\n4"},
    {"ColonStays", "a:b", "a:b"},
    {"Utf8Stays",
     "\xC5\x81\xC3\xB3"
     "d\xC5\xBA",
     "\xC5\x81\xC3\xB3"
     "d\xC5\xBA"},
};

class Escape : public testing::TestWithParam<TextCase> {};
TEST_P(Escape, GivesThisValue) { EXPECT_EQ(EscapeText(GetParam().in), GetParam().out); }
INSTANTIATE_TEST_SUITE_P(Cases, Escape, testing::ValuesIn(kEscapeCases),
                         [](const testing::TestParamInfo<TextCase>& param) {
                           return param.param.name;
                         });

struct PersonCase {
  const char* name;
  ContactFields person;
  VCardVersion version;
  PersonLines lines;
};
void PrintTo(const PersonCase& c, std::ostream* out) { *out << c.name; }

const PersonCase kPersonCases[] = {
    {"Whole",
     {"Jan", "Kowalski", "Janek", 15, 1, 1980},
     VCardVersion::k40,
     {"FN:Jan Kowalski\r\n", "N:Kowalski;Jan;;;\r\n", "NICKNAME:Janek\r\n", "BDAY:19800115\r\n"}},
    {"LastNameOnly",
     {"", "Nowak", "", 2, 3, 1999},
     VCardVersion::k30,
     {"FN:Nowak\r\n", "N:Nowak;;;;\r\n", "", "BDAY:19990302\r\n"}},
    {"FirstNameOnly",
     {"Ola", "", "", 2, 3, 1999},
     VCardVersion::k40,
     {"FN:Ola\r\n", "N:;Ola;;;\r\n", "", "BDAY:19990302\r\n"}},
    {"UnknownYear40",
     {"Ola", "Lis", "", 29, 2, 0},
     VCardVersion::k40,
     {"FN:Ola Lis\r\n", "N:Lis;Ola;;;\r\n", "", "BDAY:--0229\r\n"}},
    {"UnknownYear30",
     {"Ola", "Lis", "", 29, 2, 0},
     VCardVersion::k30,
     {"FN:Ola Lis\r\n", "N:Lis;Ola;;;\r\n", "", "BDAY;X-APPLE-OMIT-YEAR=1604:1604-02-29\r\n"}},
    {"EarlyYear",
     {"A", "B", "", 1, 12, 7},
     VCardVersion::k30,
     {"FN:A B\r\n", "N:B;A;;;\r\n", "", "BDAY:00071201\r\n"}},
};

class Person : public testing::TestWithParam<PersonCase> {};
TEST_P(Person, GivesTheseLines) {
  PersonLines got = PersonContentLines(GetParam().person, GetParam().version);
  EXPECT_EQ(got.fn, GetParam().lines.fn);
  EXPECT_EQ(got.n, GetParam().lines.n);
  EXPECT_EQ(got.nickname, GetParam().lines.nickname);
  EXPECT_EQ(got.bday, GetParam().lines.bday);
}
INSTANTIATE_TEST_SUITE_P(Cases, Person, testing::ValuesIn(kPersonCases),
                         [](const testing::TestParamInfo<PersonCase>& param) {
                           return param.param.name;
                         });

// A UID from elsewhere (a server's) cannot end the card or add a property.
TEST(WriteVCard, UidStaysOneProperty) {
  std::string card = WriteVCard(ListPerson{"Jan", "Lis", "", 1, 1, 1990},
                                "abc\r\nEND:VCARD\r\nX-A:\x1B", VCardVersion::k30);
  EXPECT_EQ(card,
            "BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//solberiantus//NONSGML solberiantus-cli//PL\r\n"
            "UID:abcEND:VCARDX-A:\r\nFN:Jan Lis\r\nN:Lis;Jan;;;\r\nBDAY:19900101\r\nEND:VCARD\r\n");
}

}  // namespace
