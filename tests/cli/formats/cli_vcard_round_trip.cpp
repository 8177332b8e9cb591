// People of the list through a card and back: every byte a text can hold comes back as it
// was, the card's readable names stay readable, and a name changed on a phone wins over
// the texts the card carries for the list. Then the same through the built companion:
// export, then import into an empty list.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "cli/formats/contact.h"
#include "cli/formats/vcard_read.h"
#include "cli/formats/vcard_write.h"
#include "tests/cli/cli_run.h"
#include "tests/support/support.h"

namespace {

// The bytes from to through, in order.
std::string ByteRange(int from, int through) {
  std::string bytes;
  for (int b = from; b <= through; ++b) bytes += static_cast<char>(b);
  return bytes;
}

const std::string kFffd = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

struct PersonCase {
  const char* name;
  ListPerson person;  // the list's ISO-8859-2 bytes
  bool carriesTexts;  // the names alone cannot give the bytes back
};
void PrintTo(const PersonCase& c, std::ostream* out) { *out << c.name; }

const PersonCase kPeople[] = {
    {"Plain", {"Jan", "Kowalski", "Janek", 15, 1, 1980}, false},
    {"PolishLetters", {"\xA3ucja", "Wi\xB6niewska-\xAF\xF3\xB3\xE6", "", 1, 2, 1990}, false},
    {"NicknameOnly", {"", "", "Kuba", 2, 3, 1990}, false},
    {"NicknameOnlyOfTwoWords", {"", "", "Jan Kowalski", 2, 3, 1990}, false},
    {"NicknameSameAsFirstName", {"Kuba", "", "Kuba", 2, 3, 1990}, false},
    {"LastNameOnly", {"", "Nowak", "", 2, 3, 1999}, false},
    {"Nameless", {"", "", "", 4, 5, 0}, true},
    {"BlanksAtTheEnds", {" Jan ", "  Kowalski", "Janek\t", 29, 2, 0}, true},
    {"NicknameOnlyWithABlank", {"", "", " Kuba", 2, 3, 1990}, true},
    {"BlanksAndTabsInside", {"Anna  Maria", "Nowak\tLis", "a b", 31, 12, 2001}, true},
    {"OnlyBlanks", {" ", "\t", "  ", 1, 1, 1970}, true},
    {"SeparatorsAndEscapes", {"a;b,c", "O\\Brien", "%,;\\:\"", 1, 1, 7}, false},
    {"LineBreaks", {"Jan\r\n", "\nKowalski", "\r", 1, 1, 1970}, true},
    {"ControlsAndAsciiInOne", {ByteRange(0x00, 0x7F), "", "", 10, 10, 2010}, true},
    {"HighBytes", {"", ByteRange(0x80, 0xFF), ByteRange(0x7F, 0xA0), 10, 10, 2010}, true},
    {"QuestionMarkIsItself", {"?", "\xA0", "", 1, 6, 1966}, false},
    {"Longest",
     {std::string(255, '\xBF'), std::string(254, 'a') + " ", std::string(255, '%'), 31, 12, 1999},
     true},
    {"LongestAllCoded",
     {std::string(255, '\x01'), std::string(255, ' '), std::string(255, '\x9F'), 1, 1, 2000},
     true},
};

// No byte of the card can drive a terminal or another reader: CR only before LF, no C0
// or C1 control, no DEL, and UTF-8 that spells no C1 control.
void ExpectNoControls(const std::string& card) {
  for (size_t at = 0; at < card.size(); ++at) {
    auto byte = static_cast<uint8_t>(card[at]);
    if (byte == '\r') {
      EXPECT_TRUE(at + 1 < card.size() && card[at + 1] == '\n') << "a CR inside a line at " << at;
    } else if (byte == '\n') {
      EXPECT_TRUE(at > 0 && card[at - 1] == '\r') << "a bare LF at " << at;
    } else {
      EXPECT_FALSE(byte < 0x20 || byte == 0x7F) << "control byte " << int(byte) << " at " << at;
      EXPECT_FALSE(byte == 0xC2 && at + 1 < card.size() &&
                   static_cast<uint8_t>(card[at + 1]) < 0xA0)
          << "a C1 control in UTF-8 at " << at;
    }
  }
}

class PersonThroughACard : public testing::TestWithParam<PersonCase> {};

TEST_P(PersonThroughACard, ComesBackAsTheSameBytes) {
  const PersonCase& c = GetParam();
  for (VCardVersion version : {VCardVersion::k40, VCardVersion::k30}) {
    std::string text = WriteVCard(c.person, "uid-1", version);
    ExpectNoControls(text);
    EXPECT_EQ(text.find("X-SOLBERIANTUS-TEXTS:") != std::string::npos, c.carriesTexts) << text;
    std::vector<std::string> problems;
    std::vector<VCard> cards = ReadVCards(text, &problems);
    ASSERT_EQ(cards.size(), 1u) << text;
    EXPECT_TRUE(problems.empty());
    CardReading reading = ListPersonFromVCard(cards[0]);
    EXPECT_EQ(reading.readable.skipReason, "");
    EXPECT_EQ(reading.person, c.person) << text;
    EXPECT_TRUE(reading.changes.empty());
    EXPECT_TRUE(ReadsBackAs(reading, c.person));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PersonThroughACard, testing::ValuesIn(kPeople),
                         [](const testing::TestParamInfo<PersonCase>& param) {
                           return param.param.name;
                         });

const std::string kHead =
    "BEGIN:VCARD\r\nVERSION:4.0\r\nPRODID:-//solberiantus//NONSGML "
    "solberiantus-cli//PL\r\nUID:u\r\n";

struct CardCase {
  const char* name;
  ListPerson person;
  std::string card;
};
void PrintTo(const CardCase& c, std::ostream* out) { *out << c.name; }

// The readable lines spell the texts as ever (UTF-8, controls as U+FFFD, escaped); our own
// property is there only when they cannot say the bytes.
const CardCase kCards[] = {
    {"NicknameOnlyNeedsNoTexts",
     {"", "", "Kuba", 2, 3, 1990},
     kHead + "FN:Kuba\r\nN:;;;;\r\nNICKNAME:Kuba\r\nBDAY:19900302\r\nEND:VCARD\r\n"},
    {"NamelessSaysSo",
     {"", "", "", 4, 5, 0},
     kHead + "FN:\r\nN:;;;;\r\nBDAY:--0504\r\nX-SOLBERIANTUS-TEXTS:% % %\r\nEND:VCARD\r\n"},
    {"TabsSeparatorsAndLineBreaks",
     {" Jan\t", "Ko;wal,ski\\", "\r\n", 29, 2, 0},
     kHead + "FN: Jan" + kFffd +
         " Ko\\;wal\\,ski\\\\\r\n"
         "N:Ko\\;wal\\,ski\\\\; Jan" +
         kFffd +
         ";;;\r\n"
         "NICKNAME:" +
         kFffd + kFffd +
         "\r\n"
         "BDAY:--0229\r\n"
         "X-SOLBERIANTUS-TEXTS:%20Jan%09 Ko%3Bwal%2Cski%5C %0D%0A\r\n"
         "END:VCARD\r\n"},
    {"PercentAndLatin2",
     {"50%",
      "\xA3\xF3"
      "d\xBC ",
      "", 1, 1, 2000},
     kHead + "FN:50% \xC5\x81\xC3\xB3"
             "d\xC5\xBA \r\nN:\xC5\x81\xC3\xB3"
             "d\xC5\xBA ;50%;;;\r\nBDAY:20000101\r\n"
             "X-SOLBERIANTUS-TEXTS:50%25 %A3%F3d%BC%20 %\r\nEND:VCARD\r\n"},
};

class CardOfAPerson : public testing::TestWithParam<CardCase> {};
TEST_P(CardOfAPerson, IsTheseBytes) {
  EXPECT_EQ(WriteVCard(GetParam().person, "u", VCardVersion::k40), GetParam().card);
}
INSTANTIATE_TEST_SUITE_P(Cases, CardOfAPerson, testing::ValuesIn(kCards),
                         [](const testing::TestParamInfo<CardCase>& param) {
                           return param.param.name;
                         });

// The longest texts fold the property like any other line, and it unfolds to the same.
TEST(CardOfAPerson, FoldsTheTextsAtSeventyFiveOctets) {
  std::string text =
      WriteVCard(ListPerson{std::string(255, '\x01'), "", "", 1, 1, 2000}, "u", VCardVersion::k40);
  size_t at = text.find("X-SOLBERIANTUS-TEXTS:");
  ASSERT_NE(at, std::string::npos);
  std::string first = "X-SOLBERIANTUS-TEXTS:";
  for (int i = 0; i < 18; ++i) first += "%01";  // 21 + 54 octets
  EXPECT_EQ(text.substr(at, 78), first + "\r\n ");
  for (size_t line = 0, end; (end = text.find("\r\n", line)) != std::string::npos; line = end + 2)
    EXPECT_LE(end - line, 75u);
}

struct ReadCase {
  const char* name;
  std::string lines;  // between VERSION and END
  ListPerson person;
  bool exact;
};
void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

// Cards as phones leave them, after or without our texts.
const ReadCase kReads[] = {
    {"PhoneRenamedThePerson",
     "FN:Jan Nowak\r\nN:Nowak;Jan;;;\r\nTEL:123\r\nBDAY:19800115\r\nX-SOLBERIANTUS-TEXTS:%20Jan%20 "
     "Kowalski %\r\n",
     {"Jan", "Nowak", "", 15, 1, 1980},
     false},
    {"PhoneNamedANicknameOnlyPerson",
     "FN:Jakub "
     "Kubiak\r\nN:Kubiak;Jakub;;;\r\nNICKNAME:Kuba\r\nBDAY:19900302\r\nX-SOLBERIANTUS-TEXTS:% % "
     "%20Kuba\r\n",
     {"Jakub", "Kubiak", "Kuba", 2, 3, 1990},
     false},
    {"PhoneChangedTheNickname",
     "FN:Jan "
     "Kowalski\r\nN:Kowalski;Jan;;;\r\nNICKNAME:Jasio\r\nBDAY:19800115\r\nX-SOLBERIANTUS-TEXTS:Jan "
     "Kowalski Janek%20\r\n",
     {"Jan", "Kowalski", "Jasio", 15, 1, 1980},
     false},
    {"PhoneAddedAPrefixWhichTheListCannotHold",
     "FN:Dr. Jan "
     "Kowalski\r\nN:Kowalski;Jan;;Dr.;\r\nBDAY:19800115\r\nX-SOLBERIANTUS-TEXTS:%20Jan%20 Kowalski "
     "%\r\n",
     {" Jan ", "Kowalski", "", 15, 1, 1980},
     true},
    {"PhoneFoldedAndGroupedTheTexts",
     "N:Kowalski;Jan;;;\r\nBDAY:19800115\r\nitem1.x-solberiantus-texts:%20Jan Kow\r\n alski %\r\n",
     {" Jan", "Kowalski", "", 15, 1, 1980},
     true},
    {"SpellingTheListCannotHoldStillAgrees",
     "FN:\xC3\x85sa "
     "Berg\r\nN:Berg;\xC3\x85sa;;;\r\nNICKNAME:x\r\nBDAY:19800115\r\nX-SOLBERIANTUS-TEXTS:Asa Berg "
     "%20x%20\r\n",
     {"Asa", "Berg", " x ", 15, 1, 1980},
     true},
    {"DamagedTextsAreLeftAside",
     "N:Kowalski;Jan;;;\r\nBDAY:19800115\r\nX-SOLBERIANTUS-TEXTS:%2 Kowalski %\r\n",
     {"Jan", "Kowalski", "", 15, 1, 1980},
     false},
    {"TwoWordsAreNotTheTexts",
     "N:Kowalski;Jan;;;\r\nBDAY:19800115\r\nX-SOLBERIANTUS-TEXTS:Jan Kowalski\r\n",
     {"Jan", "Kowalski", "", 15, 1, 1980},
     false},
    {"EmptyWordIsNotAText",
     "N:Kowalski;Jan;;;\r\nBDAY:19800115\r\nX-SOLBERIANTUS-TEXTS:Jan  Kowalski %\r\n",
     {"Jan", "Kowalski", "", 15, 1, 1980},
     false},
    {"TextLongerThanTheListHolds",
     "N:Kowalski;Jan;;;\r\nBDAY:19800115\r\nX-SOLBERIANTUS-TEXTS:Jan Kowalski " +
         std::string(256, 'k') + "\r\n",
     {"Jan", "Kowalski", "", 15, 1, 1980},
     false},
    {"PlainCardsLoseTheirBlanks",
     "N: Kowalski ;\tJan ;;;\r\nNICKNAME: Janek \r\nBDAY:19800115\r\n",
     {"Jan", "Kowalski", "Janek", 15, 1, 1980},
     false},
    {"EmptyNameWithAFullNameIsSplit",
     "FN:Jan Kowalski\r\nN:;;;;\r\nBDAY:19800115\r\n",
     {"Jan", "Kowalski", "", 15, 1, 1980},
     false},
    {"EmptyNameFullNameAndAnotherNickname",
     "FN:Jan Kowalski\r\nN:;;;;\r\nNICKNAME:Janek\r\nBDAY:19800115\r\n",
     {"Jan", "Kowalski", "Janek", 15, 1, 1980},
     false},
    {"FullNameThatIsTheNickname",
     "FN: Kuba \r\nNICKNAME:Kuba,Kubu\xC5\x9B\r\nBDAY:19800115\r\n",
     {"", "", "Kuba", 15, 1, 1980},
     false},
};

class CardRead : public testing::TestWithParam<ReadCase> {};

TEST_P(CardRead, StandsForThesePeople) {
  const ReadCase& c = GetParam();
  std::vector<std::string> problems;
  std::vector<VCard> cards =
      ReadVCards("BEGIN:VCARD\r\nVERSION:3.0\r\n" + c.lines + "END:VCARD\r\n", &problems);
  ASSERT_EQ(cards.size(), 1u);
  CardReading reading = ListPersonFromVCard(cards[0]);
  EXPECT_EQ(reading.person, c.person);
  EXPECT_EQ(reading.exact, c.exact);
}

INSTANTIATE_TEST_SUITE_P(Cases, CardRead, testing::ValuesIn(kReads),
                         [](const testing::TestParamInfo<ReadCase>& param) {
                           return param.param.name;
                         });

// A name the list cannot hold, edited on a phone: the card no longer agrees with its
// texts, so it is read as a phone's card, with the line that says what was changed.
TEST(CardRead, PhoneEditOfAnUnholdableNameIsReported) {
  std::vector<std::string> problems;
  std::vector<VCard> cards = ReadVCards(
      "BEGIN:VCARD\r\nVERSION:4.0\r\nN:Kowalski;Jan\xEF\xBF\xBD;;;\r\nNICKNAME:\xC3\x85sa\r\nBDAY:"
      "19800115\r\n"
      "X-SOLBERIANTUS-TEXTS:Jan%09 Kowalski %\r\nEND:VCARD\r\n",
      &problems);
  ASSERT_EQ(cards.size(), 1u);
  CardReading reading = ListPersonFromVCard(cards[0]);
  EXPECT_FALSE(reading.exact);
  EXPECT_EQ(reading.person, (ListPerson{"Jan?", "Kowalski", "Asa", 15, 1, 1980}));
  EXPECT_EQ(reading.changes.size(), 2u);
}

// The lines of an export of list, one card a person.
const std::vector<ListPerson> kList = {
    {"Jan", "Kowalski", "Janek", 15, 1, 1980},
    {"", "", "Kuba", 2, 3, 1990},
    {"", "", "", 4, 5, 0},
    {" Jan\t", "Ko;wal,ski\\", "\r\n", 29, 2, 0},
    {ByteRange(0x00, 0x7F), ByteRange(0x80, 0xFF), "%", 1, 1, 2000},
    {std::string(255, '\xBF'), std::string(254, 'a') + " ", std::string(255, '%'), 31, 12, 1999},
    {"Ola", "Wilk", "", 29, 2, 2000},
};

Bytes ListBytes(const std::vector<ListPerson>& people) {
  std::vector<Bytes> records;
  for (const ListPerson& p : people)
    records.push_back(RecordBytes(p.firstName, p.lastName, p.nickname, p.day, p.month, p.year));
  return Concat(records);
}

TEST(ExportThenImport, GivesBackTheListsBytes) {
  for (const char* version : {"4.0", "3.0"}) {
    std::string dir = MakeTempDir();
    WriteBytes(dir + "/urodziny.dat", ListBytes(kList));
    CliRun exported = Cli({"export", "--format", "vcf", "--vcard-version", version, "-o", "out.vcf",
                           "--file", "urodziny.dat"},
                          dir);
    ASSERT_EQ(exported.status, 0) << exported.errors;
    WriteBytes(dir + "/nowa.dat", {});
    CliRun imported = Cli({"import", "out.vcf", "--file", "nowa.dat"}, dir);
    ASSERT_EQ(imported.status, 0) << imported.errors;
    EXPECT_EQ(ReadBytes(dir + "/nowa.dat"), ListBytes(kList)) << version << "\n" << imported.output;
    EXPECT_NE(imported.output.find("7 taken, 0 changed, 0 skipped"), std::string::npos)
        << imported.output;

    CliRun again = Cli({"import", "out.vcf", "--file", "nowa.dat"}, dir);
    ASSERT_EQ(again.status, 0) << again.errors;
    EXPECT_EQ(ReadBytes(dir + "/nowa.dat"), ListBytes(kList)) << "a second import added someone";
  }
}

// Cards of other programs are read as before: blanks at the ends taken off, a contact
// without any name skipped; only a card with our texts stands for a nameless person.
TEST(ImportOfCards, TrimsPlainCardsAndTakesNamelessOnlyWithTexts) {
  std::string dir = MakeTempDir();
  WriteBytes(dir + "/urodziny.dat", {});
  std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\n";
  std::string file = card + "N: Kowalski ;Jan\t;;;\r\nBDAY:19800115\r\nEND:VCARD\r\n" + card +
                     "FN:\r\nN:;;;;\r\nBDAY:19800116\r\nEND:VCARD\r\n" + card +
                     "N:;;;;\r\nBDAY:19800117\r\nX-SOLBERIANTUS-TEXTS:% % %\r\nEND:VCARD\r\n";
  WriteBytes(dir + "/in.vcf", Bytes(file.begin(), file.end()));
  CliRun run = Cli({"import", "in.vcf", "--file", "urodziny.dat"}, dir);
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(ReadBytes(dir + "/urodziny.dat"),
            Concat({RecordBytes("Jan", "Kowalski", "", 15, 1, 1980),
                    RecordBytes("", "", "", 17, 1, 1980)}));
  EXPECT_NE(run.output.find("line 6: skipped: (no name), 1980-01-16: no name"), std::string::npos)
      << run.output;
}

}  // namespace
