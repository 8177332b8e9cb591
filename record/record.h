// One person's record in the birthday list: the 774-byte disk form, field by field.
// Pure layout: no I/O, no exit; both programs read and write records through it.
#pragma once

#include <cstdint>

#include "record/little_endian.h"
#include "record/short_text.h"

constexpr int kRecordSize = 774;

struct BirthdayRecord {
  ShortText firstName;
  ShortText lastName;
  ShortText nickname;
  uint16_t day;
  uint16_t month;
  uint16_t year;
};

// The texts' places in the disk form: a length byte, then up to 255 character bytes.
constexpr int kRecordFirstNameAt = 0;
constexpr int kRecordLastNameAt = 256;
constexpr int kRecordNicknameAt = 512;
// The numbers' places in the disk form: unsigned 16-bit, little-endian.
constexpr int kRecordDayAt = 768;
constexpr int kRecordMonthAt = 770;
constexpr int kRecordYearAt = 772;

// The little-endian 16-bit number at a place of a disk form.
inline uint16_t RecordWord(const uint8_t* bytes, int at) { return GetLe16(bytes + at); }

void EncodeRecord(const BirthdayRecord& record, uint8_t bytes[kRecordSize]);
// The disk form as EncodeRecord writes the record that DecodeRecord reads from it: the same
// bytes, with those after each text zeroed.
void NormalizeRecord(uint8_t bytes[kRecordSize]);
void DecodeRecord(const uint8_t bytes[kRecordSize], BirthdayRecord* record);
