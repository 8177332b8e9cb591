// Fuzz target: any bytes read as vCards give cards and properties whose byte ranges lie in
// order inside the text, upper-case names, and people whose dates are real and whose record
// texts hold no control bytes; reading twice gives the same. What a card stands for in the
// list is texts the list can hold: the names converted, or the card's own texts only where
// the names still say them; and a new card for those texts reads back as them.
#include <cstdint>
#include <string_view>

#include "cli/formats/contact.h"
#include "cli/formats/vcard_read.h"
#include "cli/formats/vcard_write.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_contact.h"

static bool HasLowerCase(std::string_view text) {
  for (char c : text)
    if (c >= 'a' && c <= 'z') return true;
  return false;
}

static void CheckListReading(const VCard& card, const ContactReading& readable) {
  CardReading list = ListPersonFromVCard(card);
  FuzzCheck(
      list.readable.contact == readable.contact && list.readable.skipReason == readable.skipReason,
      "the list's reading of a card reads its names otherwise");
  for (const std::string* text :
       {&list.person.firstName, &list.person.lastName, &list.person.nickname})
    FuzzCheck(text->size() <= 255, "a card stands for a text longer than the list holds");
  ListConversion plain = ListPersonFromContact(readable.contact);
  if (!list.exact) {
    FuzzCheck(list.person == plain.person && list.changes == plain.changes,
              "a card without our texts reads otherwise");
    return;
  }
  FuzzCheck(card.Find("X-SOLBERIANTUS-TEXTS") != nullptr && list.changes.empty(),
            "exact texts from nowhere");
  FuzzCheck(list.person.day == plain.person.day && list.person.month == plain.person.month &&
                list.person.year == plain.person.year,
            "our texts changed the birthday");
  // A new card for the texts stands for them again.
  std::vector<std::string> problems;
  std::vector<VCard> again = ReadVCards(WriteVCard(list.person, "u", VCardVersion::k40), &problems);
  FuzzCheck(again.size() == 1 && SameTexts(ListPersonFromVCard(again[0]).person, list.person),
            "a new card for a card's texts stands for other texts");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> problems;
  std::vector<VCard> cards = ReadVCards(text, &problems);
  size_t end = 0;
  for (const VCard& card : cards) {
    FuzzCheck(end <= card.rawBegin && card.rawBegin < card.rawEnd && card.rawEnd <= size,
              "a card's bytes are out of order or outside the text");
    size_t at = card.rawBegin;
    for (const VCardProperty& property : card.properties) {
      FuzzCheck(at < property.rawBegin && property.rawBegin < property.rawEnd &&
                    property.rawEnd < card.rawEnd,
                "a property's bytes are out of order or outside its card");
      FuzzCheck(!HasLowerCase(property.name), "a property name has lower-case letters");
      for (const auto& param : property.params)
        FuzzCheck(!HasLowerCase(param.first), "a parameter name has lower-case letters");
      at = property.rawEnd - 1;
    }
    end = card.rawEnd;

    ContactReading reading = ContactFromVCard(card);
    FuzzCheck(BirthdayCount(card) > 0 || !reading.skipReason.empty(),
              "a card without BDAY was taken");
    CheckListReading(card, reading);
    if (!reading.skipReason.empty()) continue;
    CheckTakenContact(reading.contact, "card");
  }
  std::vector<std::string> again;
  std::vector<VCard> second = ReadVCards(text, &again);
  FuzzCheck(second.size() == cards.size() && again == problems,
            "reading twice gave another result");
  return 0;
}
