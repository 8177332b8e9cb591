// Fuzz target: any bytes read as vCards give cards and properties whose byte ranges lie in
// order inside the text, upper-case names, and people whose dates are real and whose record
// texts hold no control bytes; reading twice gives the same.
#include <cstdint>
#include <string_view>

#include "cli/contact.h"
#include "cli/vcard_read.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_contact.h"

static bool HasLowerCase(std::string_view text) {
  for (char c : text)
    if (c >= 'a' && c <= 'z') return true;
  return false;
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
      FuzzCheck(at < property.rawBegin && property.rawBegin < property.rawEnd && property.rawEnd < card.rawEnd,
                "a property's bytes are out of order or outside its card");
      FuzzCheck(!HasLowerCase(property.name), "a property name has lower-case letters");
      for (const auto& param : property.params) FuzzCheck(!HasLowerCase(param.first), "a parameter name has lower-case letters");
      at = property.rawEnd - 1;
    }
    end = card.rawEnd;

    ContactReading reading = ContactFromVCard(card);
    FuzzCheck(BirthdayCount(card) > 0 || !reading.skipReason.empty(), "a card without BDAY was taken");
    if (!reading.skipReason.empty()) continue;
    CheckTakenContact(reading.contact, "card");
  }
  std::vector<std::string> again;
  std::vector<VCard> second = ReadVCards(text, &again);
  FuzzCheck(second.size() == cards.size() && again == problems, "reading twice gave another result");
  return 0;
}
