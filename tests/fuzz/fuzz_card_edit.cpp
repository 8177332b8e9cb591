// Fuzz target: any one card with one birthday, changed by the sync to one of a few people,
// reads back as exactly one card with that person's names, nickname and birthday, and
// keeps every property that the sync does not own, byte for byte and in order. The same
// for a few people of the list, whose exact bytes (blanks at the ends, controls, no name at
// all) the changed card must stand for. The first byte picks the person, the rest is the
// card.
#include <cstdint>
#include <string>
#include <string_view>

#include "cli/formats/contact.h"
#include "cli/formats/vcard_edit.h"
#include "cli/formats/vcard_read.h"
#include "tests/fuzz/fuzz_check.h"

static const ContactFields kPeople[] = {
    {"Jan", "Kowalski", "Janek", 15, 3, 1980},
    {"\xC5\x81ucja", "Wi\xC5\x9Bniewska-\xC5\xBB\xC3\xB3\xC5\x82\xC4\x87", "", 29, 2, 0},
    {"Anna; Maria", "O\\Brien, Jr.", "A,B", 31, 12, 2001},
    {"", "Kowalska", "Kuba", 1, 1, 1900},
};

static const ListPerson kListPeople[] = {
    {"Jan", "Kowalski", "Janek", 15, 3, 1980},
    {" Jan\t", "Ko;wal,ski\\", "\r\n", 29, 2, 0},
    {"", "", "Kuba", 1, 1, 1900},
    {"", "", "", 2, 2, 2002},
    {"\xA3ucja ", "", " \x9F%", 31, 12, 2001},
};

static bool Owned(std::string_view name) {
  for (std::string_view ours : {"FN", "N", "NICKNAME", "BDAY", "REV", "X-SOLBERIANTUS-TEXTS"})
    if (name == ours) return true;
  return false;
}

// Every property of card that the sync does not own is in out, byte for byte and in order.
static void CheckOthersKept(std::string_view text, const VCard& card, const std::string& out) {
  size_t at = 0;
  for (const VCardProperty& property : card.properties) {
    if (Owned(property.name)) continue;
    std::string_view raw = text.substr(property.rawBegin, property.rawEnd - property.rawBegin);
    size_t found = out.find(raw, at);
    FuzzCheck(found != std::string::npos, "a property the sync does not own was changed or lost");
    at = found + raw.size();
  }
}

static void CheckListRewrite(std::string_view text, const VCard& card, const ListPerson& now) {
  CardReading was = ListPersonFromVCard(card);
  std::string out = RewriteCard(text, card, was.person, now, "20260101T000000Z");
  std::vector<std::string> problems;
  std::vector<VCard> again = ReadVCards(out, &problems);
  FuzzCheck(again.size() == 1, "the changed card is not one card");
  CardReading read = ListPersonFromVCard(again[0]);
  FuzzCheck(read.readable.skipReason.empty(), "the changed card has no birthday");
  FuzzCheck(ReadsBackAs(read, now) && read.person == now,
            "the changed card stands for someone else");
  CheckOthersKept(text, card, out);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<std::string> problems;
  std::vector<VCard> cards = ReadVCards(text, &problems);
  if (cards.size() != 1 || BirthdayCount(cards[0]) != 1) return 0;  // left alone by the sync
  ContactReading was = ContactFromVCard(cards[0]);
  if (!was.skipReason.empty()) return 0;
  if (data[0] % 9 >= 4) {
    CheckListRewrite(text, cards[0], kListPeople[data[0] % 9 - 4]);
    return 0;
  }
  const ContactFields& now = kPeople[data[0] % 9];

  std::string out = RewriteCard(text, cards[0], was.contact, now, "20260101T000000Z");
  std::vector<VCard> again = ReadVCards(out, &problems);
  FuzzCheck(again.size() == 1, "the changed card is not one card");
  ContactReading read = ContactFromVCard(again[0]);
  FuzzCheck(read.skipReason.empty(), "the changed card has no birthday");
  FuzzCheck(read.contact == now, "the changed card reads back as someone else");
  CheckOthersKept(text, cards[0], out);

  std::string without = WithoutBirthday(text, cards[0], "20260101T000000Z");
  std::vector<VCard> bare = ReadVCards(without, &problems);
  FuzzCheck(bare.size() == 1 && BirthdayCount(bare[0]) == 0,
            "the card without birthday still has one");
  return 0;
}
