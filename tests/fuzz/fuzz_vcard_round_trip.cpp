// Fuzz target: any three texts the list can hold (up to 255 bytes each, any bytes) go
// through a new card, in either version, and back to exactly the same bytes; the card holds
// no control byte and its readable names hold no C1 control. The first two bytes give the
// lengths of the first two texts, the third the date; the rest are the texts.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/formats/contact.h"
#include "cli/formats/vcard_read.h"
#include "cli/formats/vcard_write.h"
#include "tests/fuzz/fuzz_check.h"

static void CheckNoControls(const std::string& card) {
  for (size_t at = 0; at < card.size(); ++at) {
    auto byte = static_cast<uint8_t>(card[at]);
    if (byte == '\r')
      FuzzCheck(at + 1 < card.size() && card[at + 1] == '\n', "a CR inside a card's line");
    else if (byte == '\n')
      FuzzCheck(at > 0 && card[at - 1] == '\r', "a bare LF in a card");
    else
      FuzzCheck(byte >= 0x20 && byte != 0x7F, "a control byte in a card");
    if (byte == 0xC2 && at + 1 < card.size())
      FuzzCheck(static_cast<uint8_t>(card[at + 1]) >= 0xA0, "a C1 control in a card's UTF-8");
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const char* rest = reinterpret_cast<const char*>(data + 3);
  size_t left = size - 3;
  ListPerson person;
  size_t first = std::min<size_t>(data[0], left);
  person.firstName.assign(rest, first);
  size_t last = std::min<size_t>(data[1], left - first);
  person.lastName.assign(rest + first, last);
  person.nickname.assign(rest + first + last, std::min<size_t>(left - first - last, 255));
  person.day = static_cast<uint16_t>(data[2] % 28 + 1);
  person.month = static_cast<uint16_t>(data[2] % 12 + 1);
  person.year = data[2] & 1 ? 0 : 1900 + data[2];
  for (VCardVersion version : {VCardVersion::k40, VCardVersion::k30}) {
    std::string card = WriteVCard(person, "uid", version);
    CheckNoControls(card);
    std::vector<std::string> problems;
    std::vector<VCard> cards = ReadVCards(card, &problems);
    FuzzCheck(cards.size() == 1 && problems.empty(), "a new card is not one whole card");
    CardReading reading = ListPersonFromVCard(cards[0]);
    FuzzCheck(reading.readable.skipReason.empty(), "a new card's birthday is not taken");
    FuzzCheck(reading.person == person, "a new card stands for another person");
    FuzzCheck(ReadsBackAs(reading, person), "a new card does not read back as its person");
  }
  return 0;
}
