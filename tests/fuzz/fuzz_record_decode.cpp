// Fuzz target: any 774 bytes decode into a record whose fields are the bytes' significant
// part, and encoding that record gives the same significant bytes with zeros after each text,
// as normalizing the bytes in place does.
#include <cstdint>
#include <cstring>

#include "record/record.h"
#include "tests/fuzz/fuzz_check.h"

static constexpr int kSlots[3] = {0, 256, 512};  // first name, last name, nickname

static uint16_t WordAt(const uint8_t* bytes, int at) {
  return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

static const ShortText& Field(const BirthdayRecord& record, int slot) {
  return slot == 0 ? record.firstName : slot == 1 ? record.lastName : record.nickname;
}

// The record's fields are exactly what the bytes say.
static void CheckFields(const BirthdayRecord& record, const uint8_t* bytes) {
  for (int s = 0; s < 3; ++s) {
    const ShortText& text = Field(record, s);
    FuzzCheck(text.length == bytes[kSlots[s]], "a text length differs from its length byte");
    FuzzCheck(std::memcmp(text.chars, bytes + kSlots[s] + 1, text.length) == 0,
              "a text differs from its slot's characters");
  }
  FuzzCheck(record.day == WordAt(bytes, 768), "day is not the little-endian word at 768");
  FuzzCheck(record.month == WordAt(bytes, 770), "month is not the little-endian word at 770");
  FuzzCheck(record.year == WordAt(bytes, 772), "year is not the little-endian word at 772");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint8_t bytes[kRecordSize] = {};
  std::memcpy(bytes, data, size < kRecordSize ? size : kRecordSize);
  BirthdayRecord record;
  std::memset(&record, 0xA5, sizeof record);  // whatever the caller's record held before
  DecodeRecord(bytes, &record);
  CheckFields(record, bytes);

  uint8_t encoded[kRecordSize];
  std::memset(encoded, 0x5A, sizeof encoded);
  EncodeRecord(record, encoded);
  for (int s = 0; s < 3; ++s) {
    int length = bytes[kSlots[s]];
    FuzzCheck(
        std::memcmp(encoded + kSlots[s], bytes + kSlots[s], 1 + static_cast<size_t>(length)) == 0,
        "encoding changed a text's significant bytes");
    for (int i = kSlots[s] + 1 + length; i < kSlots[s] + 256; ++i)
      FuzzCheck(encoded[i] == 0, "encoding left a byte after a text that is not zero");
  }
  FuzzCheck(std::memcmp(encoded + 768, bytes + 768, 6) == 0, "encoding changed day, month or year");

  BirthdayRecord again;
  DecodeRecord(encoded, &again);
  CheckFields(again, bytes);

  uint8_t normalized[kRecordSize];
  std::memcpy(normalized, bytes, sizeof normalized);
  NormalizeRecord(normalized);
  FuzzCheck(std::memcmp(normalized, encoded, kRecordSize) == 0,
            "normalizing differs from decoding and encoding again");
  return 0;
}
