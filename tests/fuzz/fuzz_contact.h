// What the contact readers' fuzz targets check of every entry they take.
#pragma once

#include <cstdint>
#include <string>

#include "cli/formats/contact.h"
#include "tests/fuzz/fuzz_check.h"

// A taken entry (what: "row", "card") has a real date and gives a record whose texts hold
// no control byte.
inline void CheckTakenContact(const ContactFields& contact, const std::string& what) {
  FuzzCheck(IsRealBirthday(contact.day, contact.month, contact.year),
            ("a " + what + " was taken with no real date").c_str());
  Result<RecordConversion> conversion = RecordFromContact(contact);
  FuzzCheck(conversion.ok(), ("a taken " + what + "'s contact gives no record").c_str());
  for (const ShortText* text :
       {&conversion->record.firstName, &conversion->record.lastName, &conversion->record.nickname})
    for (int i = 0; i < text->length; ++i) {
      uint8_t byte = text->chars[i];
      FuzzCheck(byte >= 0x20 && !(byte >= 0x7F && byte < 0xA0),
                "a record text holds a control byte");
    }
}
