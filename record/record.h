// One person's record in the birthday list: the 774-byte disk form, field by field.
// Pure layout: no I/O, no exit; both programs read and write records through it.
#pragma once

#include <cstdint>

#include "record/little_endian.h"
#include "record/short_text.h"

constexpr int kRecordSize = 774;

// The list's file, and the file beside it that keeps the deleted people in the same form.
constexpr const char kListFileName[] = "urodziny.dat";
constexpr const char kKeptDeletedFileName[] = "urodziny-usuniete.dat";
// Whole records read, written or moved at a time: as many as fit in 1 MiB.
constexpr uint32_t kBlockRecords = (uint32_t{1} << 20) / kRecordSize;  // 1354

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
constexpr int kRecordTextsAt[] = {kRecordFirstNameAt, kRecordLastNameAt, kRecordNicknameAt};
// The numbers' places in the disk form: unsigned 16-bit, little-endian.
constexpr int kRecordDayAt = 768;
constexpr int kRecordMonthAt = 770;
constexpr int kRecordYearAt = 772;

// The little-endian 16-bit number at a place of a disk form.
inline uint16_t RecordWord(const uint8_t* bytes, int at) { return GetLe16(bytes + at); }

// What makes two records the same person: the bytes of the three texts (each its length
// and its characters) and of the date, without the bytes after each text. At most 774.
template <class Out>
void AppendPersonKey(const uint8_t bytes[kRecordSize], Out* key) {
  for (int at : kRecordTextsAt)
    key->append(reinterpret_cast<const char*>(bytes + at), size_t{1} + bytes[at]);
  key->append(reinterpret_cast<const char*>(bytes + kRecordDayAt), 6);
}

void EncodeRecord(const BirthdayRecord& record, uint8_t bytes[kRecordSize]);
// The disk form as EncodeRecord writes the record that DecodeRecord reads from it: the same
// bytes, with those after each text zeroed.
void NormalizeRecord(uint8_t bytes[kRecordSize]);
void DecodeRecord(const uint8_t bytes[kRecordSize], BirthdayRecord* record);
