// A card of the folder rewritten for a person of the list: only the lines and the N
// components of what changed, the list's texts added, kept or taken out as needed, and
// the card then reading back as exactly the list's person.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "cli/formats/contact.h"
#include "cli/formats/vcard_edit.h"
#include "cli/formats/vcard_read.h"

namespace {

constexpr const char* kRev = "20260101T000000Z";

std::string Before(const std::string& lines) {
  return "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:x\r\nREV:20200101T000000Z\r\n" + lines +
         "END:VCARD\r\n";
}
std::string After(const std::string& lines) {
  return "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:x\r\nREV:20260101T000000Z\r\n" + lines +
         "END:VCARD\r\n";
}

const std::string kPhd =
    "FN:Dr. Jan Maria Kowalski "
    "PhD\r\nitem1.N:Kowalski;Jan;Maria;Dr.;PhD\r\nTEL:123\r\nBDAY:19800115\r\n";

struct RewriteCase {
  const char* name;
  std::string before;
  ListPerson was, now;
  std::string after;
};
void PrintTo(const RewriteCase& c, std::ostream* out) { *out << c.name; }

const RewriteCase kRewrites[] = {
    {"LastNameOnlyChangesTheFamilyName",
     Before(kPhd),
     {"Jan Maria", "Kowalski", "", 15, 1, 1980},
     {"Jan Maria", "Nowak", "", 15, 1, 1980},
     After(
         "FN:Jan Maria Nowak\r\nitem1.N:Nowak;Jan;Maria;Dr.;PhD\r\nTEL:123\r\nBDAY:19800115\r\n")},
    {"GivenNameChangedAdditionalStays",
     Before(kPhd),
     {"Jan Maria", "Kowalski", "", 15, 1, 1980},
     {"Janusz Maria", "Kowalski", "", 15, 1, 1980},
     After("FN:Janusz Maria "
           "Kowalski\r\nitem1.N:Kowalski;Janusz;Maria;Dr.;PhD\r\nTEL:123\r\nBDAY:19800115\r\n")},
    {"AdditionalNameChangedGivenStays",
     Before(kPhd),
     {"Jan Maria", "Kowalski", "", 15, 1, 1980},
     {"Jan Piotr Pawe\xB3", "Kowalski", "", 15, 1, 1980},
     After("FN:Jan Piotr Pawe\xC5\x82 Kowalski\r\nitem1.N:Kowalski;Jan;Piotr "
           "Pawe\xC5\x82;Dr.;PhD\r\nTEL:123\r\n"
           "BDAY:19800115\r\n")},
    {"AdditionalNameDropped",
     Before(kPhd),
     {"Jan Maria", "Kowalski", "", 15, 1, 1980},
     {"Jan", "Kowalski", "", 15, 1, 1980},
     After("FN:Jan Kowalski\r\nitem1.N:Kowalski;Jan;;Dr.;PhD\r\nTEL:123\r\nBDAY:19800115\r\n")},
    {"FirstNameWhollyNew",
     Before(kPhd),
     {"Jan Maria", "Kowalski", "", 15, 1, 1980},
     {"Anna", "Kowalska", "", 15, 1, 1980},
     After("FN:Anna Kowalska\r\nitem1.N:Kowalska;Anna;;Dr.;PhD\r\nTEL:123\r\nBDAY:19800115\r\n")},
    {"DateOnlyLeavesTheNames",
     Before(kPhd),
     {"Jan Maria", "Kowalski", "", 15, 1, 1980},
     {"Jan Maria", "Kowalski", "", 16, 1, 1980},
     After("FN:Dr. Jan Maria Kowalski "
           "PhD\r\nitem1.N:Kowalski;Jan;Maria;Dr.;PhD\r\nTEL:123\r\nBDAY:19800116\r\n")},
    {"ListsAndEscapesInOtherComponentsStay",
     Before("N:Kowalski;Jan;Maria,J\xC3\xB3zef;;Jr\\, III\r\nBDAY:19800115\r\n"),
     {"Jan Maria J\xF3zef", "Kowalski", "", 15, 1, 1980},
     {"Jan Maria J\xF3zef", "O;Brien", "", 15, 1, 1980},
     After("N:O\\;Brien;Jan;Maria,J\xC3\xB3zef;;Jr\\, III\r\nBDAY:19800115\r\nFN:Jan Maria "
           "J\xC3\xB3zef O\\;Brien\r\n")},
    {"FewComponentsMadeFive",
     "BEGIN:VCARD\nVERSION:3.0\nFN:Jan Kowalski\nN:Kowalski;Jan\nBDAY:19800115\nEND:VCARD\n",
     {"Jan", "Kowalski", "", 15, 1, 1980},
     {"Jan", "Nowak", "", 15, 1, 1980},
     "BEGIN:VCARD\nVERSION:3.0\nFN:Jan "
     "Nowak\nN:Nowak;Jan;;;\nBDAY:19800115\nREV:20260101T000000Z\nEND:VCARD\n"},
    {"NoNGetsOne",
     Before("FN:Jan Kowalski\r\nBDAY:19800115\r\n"),
     {"Jan", "Kowalski", "", 15, 1, 1980},
     {"Jan", "Nowak", "", 15, 1, 1980},
     After("FN:Jan Nowak\r\nBDAY:19800115\r\nN:Nowak;Jan;;;\r\n")},
    {"NThatNamesNoOneGetsBothNames",
     Before("FN:Jan Kowalski\r\nN:;;;Dr.;\r\nBDAY:19800115\r\n"),
     {"Jan", "Kowalski", "", 15, 1, 1980},
     {"Jan", "Nowak", "", 15, 1, 1980},
     After("FN:Jan Nowak\r\nN:Nowak;Jan;;Dr.;\r\nBDAY:19800115\r\n")},
    {"BlankAtTheEndAddsTheTexts",
     Before(kPhd),
     {"Jan Maria", "Kowalski", "", 15, 1, 1980},
     {"Jan Maria", "Nowak ", "", 15, 1, 1980},
     After("FN:Jan Maria Nowak \r\nitem1.N:Nowak ;Jan;Maria;Dr.;PhD\r\nTEL:123\r\nBDAY:19800115\r\n"
           "X-SOLBERIANTUS-TEXTS:Jan%20Maria Nowak%20 %\r\n")},
    {"TextsNoLongerNeededAreTakenOut",
     Before("FN:Jan Kowalski\r\nN:Kowalski;Jan;;;\r\nBDAY:19800115\r\nX-SOLBERIANTUS-TEXTS:%20Jan "
            "Kowalski %\r\n"),
     {" Jan", "Kowalski", "", 15, 1, 1980},
     {"Jan", "Kowalski", "", 15, 1, 1980},
     After("FN:Jan Kowalski\r\nN:Kowalski;Jan;;;\r\nBDAY:19800115\r\n")},
    {"TextsStillRightStayByteForByte",
     Before("FN:Jan "
            "Kowalski\r\nN:Kowalski;Jan;;;\r\nBDAY:19800115\r\nitem2.X-SOLBERIANTUS-TEXTS:%20Jan "
            "Kow\r\n alski %\r\n"),
     {" Jan", "Kowalski", "", 15, 1, 1980},
     {" Jan", "Kowalski", "", 16, 2, 1980},
     After("FN:Jan "
           "Kowalski\r\nN:Kowalski;Jan;;;\r\nBDAY:19800216\r\nitem2.X-SOLBERIANTUS-TEXTS:%20Jan "
           "Kow\r\n alski %\r\n")},
    {"TextsChangedInPlace",
     Before("FN:Jan Kowalski\r\nN:Kowalski;Jan;;;\r\nX-SOLBERIANTUS-TEXTS:%20Jan Kowalski "
            "%\r\nBDAY:19800115\r\n"),
     {" Jan", "Kowalski", "", 15, 1, 1980},
     {"Jan ", "Kowalski", "", 15, 1, 1980},
     After("FN:Jan  Kowalski\r\nN:Kowalski;Jan ;;;\r\nX-SOLBERIANTUS-TEXTS:Jan%20 Kowalski "
           "%\r\nBDAY:19800115\r\n")},
    {"TwoTextsBecomeOne",
     Before("N:Kowalski;Jan;;;\r\nX-SOLBERIANTUS-TEXTS:%20Jan Kowalski %\r\nBDAY:19800115\r\n"
            "X-SOLBERIANTUS-TEXTS:Jan Kowalski %\r\n"),
     {" Jan", "Kowalski", "", 15, 1, 1980},
     {" Jan", "Kowalski", "Janek", 15, 1, 1980},
     After("N:Kowalski;Jan;;;\r\nX-SOLBERIANTUS-TEXTS:%20Jan Kowalski "
           "Janek\r\nBDAY:19800115\r\nNICKNAME:Janek\r\n")},
    {"PhonesSpellingStaysBesideTheTexts",
     Before("FN:\xC3\x85sa Berg\r\nN:Berg;\xC3\x85sa;;;\r\nBDAY:19800115\r\n"),
     {"Asa", "Berg", "", 15, 1, 1980},
     {"Asa", "Berg", " x ", 15, 1, 1980},
     After("FN:\xC3\x85sa Berg\r\nN:Berg;\xC3\x85sa;;;\r\nBDAY:19800115\r\nNICKNAME: x \r\n"
           "X-SOLBERIANTUS-TEXTS:Asa Berg %20x%20\r\n")},
    {"SpellingThatCannotStandForTheTextsIsRewritten",
     // The control byte is dropped as the card is read, so the card stands for "Jan".
     Before("FN:Jan Kowalski\r\nN:Kowalski;\x01Jan;;Dr.;\r\nBDAY:19800115\r\n"),
     {"Jan", "Kowalski", "", 15, 1, 1980},
     {" Jan", "Kowalski", "k ", 15, 1, 1980},
     After("FN: Jan Kowalski\r\nN:Kowalski; Jan;;Dr.;\r\nBDAY:19800115\r\nNICKNAME:k \r\n"
           "X-SOLBERIANTUS-TEXTS:%20Jan Kowalski k%20\r\n")},
    {"NicknameOnlyPersonsNewNickname",
     Before("FN:Kuba\r\nN:;;;;\r\nNICKNAME:Kuba\r\nBDAY:19800115\r\n"),
     {"", "", "Kuba", 15, 1, 1980},
     {"", "", "Kubu\xB6", 15, 1, 1980},
     After("FN:Kubu\xC5\x9B\r\nN:;;;;\r\nNICKNAME:Kubu\xC5\x9B\r\nBDAY:19800115\r\n")},
    {"NamesTakenAwayLeaveTheNickname",
     Before("FN:Jan Kowalski\r\nN:Kowalski;Jan;;Dr.;\r\nNICKNAME:Janek\r\nBDAY:19800115\r\n"),
     {"Jan", "Kowalski", "Janek", 15, 1, 1980},
     {"", "", "Janek", 15, 1, 1980},
     After("FN:Janek\r\nN:;;;Dr.;\r\nNICKNAME:Janek\r\nBDAY:19800115\r\n")},
    {"EveryoneLeftNameless",
     Before("FN:Jan Kowalski\r\nN:Kowalski;Jan;;;\r\nNOTE:n\r\nBDAY:19800115\r\n"),
     {"Jan", "Kowalski", "", 15, 1, 1980},
     {"", "", "", 15, 1, 1980},
     After("FN:\r\nN:;;;;\r\nNOTE:n\r\nBDAY:19800115\r\nX-SOLBERIANTUS-TEXTS:% % %\r\n")},
};

class Rewrite : public testing::TestWithParam<RewriteCase> {};

TEST_P(Rewrite, GivesThisCardWhichReadsBackAsThePerson) {
  const RewriteCase& c = GetParam();
  std::vector<std::string> problems;
  std::vector<VCard> cards = ReadVCards(c.before, &problems);
  ASSERT_EQ(cards.size(), 1u);
  ASSERT_EQ(ListPersonFromVCard(cards[0]).person, c.was) << "the case's card is not its was";
  std::string after = RewriteCard(c.before, cards[0], c.was, c.now, kRev);
  EXPECT_EQ(after, c.after);
  std::vector<VCard> again = ReadVCards(after, &problems);
  ASSERT_EQ(again.size(), 1u);
  CardReading reading = ListPersonFromVCard(again[0]);
  EXPECT_EQ(reading.person, c.now);
  EXPECT_TRUE(ReadsBackAs(reading, c.now));
}

INSTANTIATE_TEST_SUITE_P(Cases, Rewrite, testing::ValuesIn(kRewrites),
                         [](const testing::TestParamInfo<RewriteCase>& param) {
                           return param.param.name;
                         });

// The rewrite from the card's own spelling keeps N's other components in the same way.
TEST(RewriteOfSpelledNames, KeepsTheComponentsThatDidNotChange) {
  std::string before = Before(kPhd);
  std::vector<std::string> problems;
  std::vector<VCard> cards = ReadVCards(before, &problems);
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_EQ(RewriteCard(before, cards[0], ContactFields{"Jan Maria", "Kowalski", "", 15, 1, 1980},
                        ContactFields{"Jan Maria", "Wi\xC5\x9Bniewski", "", 15, 1, 1980}, kRev),
            After("FN:Jan Maria "
                  "Wi\xC5\x9Bniewski\r\nitem1.N:Wi\xC5\x9Bniewski;Jan;Maria;Dr.;PhD\r\nTEL:123\r\n"
                  "BDAY:19800115\r\n"));
}

// A card whose N names no one is read by its FN: a changed last name must not leave the
// first name behind in FN alone.
TEST(RewriteOfSpelledNames, FillsAnNThatNamesNoOne) {
  std::string before = Before("FN:Jan Kowalski\r\nN:;;;;\r\nBDAY:19800115\r\n");
  std::vector<std::string> problems;
  std::vector<VCard> cards = ReadVCards(before, &problems);
  ASSERT_EQ(cards.size(), 1u);
  ContactFields now{"Jan", "Nowak", "", 15, 1, 1980};
  std::string after =
      RewriteCard(before, cards[0], ContactFields{"Jan", "Kowalski", "", 15, 1, 1980}, now, kRev);
  EXPECT_EQ(after, After("FN:Jan Nowak\r\nN:Nowak;Jan;;;\r\nBDAY:19800115\r\n"));
  std::vector<VCard> again = ReadVCards(after, &problems);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(ContactFromVCard(again[0]).contact, now);
}

// Our texts are the sync's own: a card that holds them and nothing beyond the birthday
// is still removed whole when its person goes.
TEST(HoldsMoreThanABirthday, LeavesOutTheListsTexts) {
  std::vector<std::string> problems;
  std::vector<VCard> ours =
      ReadVCards(Before("N:;;;;\r\nBDAY:19800115\r\nX-SOLBERIANTUS-TEXTS:% % %\r\n"), &problems);
  std::vector<VCard> more =
      ReadVCards(Before("N:;;;;\r\nBDAY:19800115\r\nX-OTHER:1\r\n"), &problems);
  ASSERT_EQ(ours.size(), 1u);
  ASSERT_EQ(more.size(), 1u);
  EXPECT_FALSE(HoldsMoreThanABirthday(ours[0]));
  EXPECT_TRUE(HoldsMoreThanABirthday(more[0]));
}

}  // namespace
