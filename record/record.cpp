// One person's record in the birthday list: the 774-byte disk form, field by field.
#include "record/record.h"

#include <cstring>
#include <initializer_list>

static constexpr int kSlotSize = 256;  // a length byte, then 255 character bytes
static_assert(kRecordNicknameAt + kSlotSize == kRecordDayAt && kRecordMonthAt == kRecordDayAt + 2 &&
              kRecordYearAt == kRecordMonthAt + 2 && kRecordYearAt + 2 == kRecordSize);

static void PutText(uint8_t* slot, const ShortText& text) {
  slot[0] = text.length;
  std::memcpy(slot + 1, text.chars, text.length);
  std::memset(slot + 1 + text.length, 0, static_cast<size_t>(kSlotSize - 1 - text.length));
}

static void GetText(const uint8_t* slot, ShortText* text) {
  *text = ShortText{};  // the bytes after the text are not significant: they read as zeros
  text->length = slot[0];
  std::memcpy(text->chars, slot + 1, text->length);
}

void NormalizeRecord(uint8_t bytes[kRecordSize]) {
  for (int at : {kRecordFirstNameAt, kRecordLastNameAt, kRecordNicknameAt})
    std::memset(bytes + at + 1 + bytes[at], 0, static_cast<size_t>(kSlotSize - 1 - bytes[at]));
}

void EncodeRecord(const BirthdayRecord& record, uint8_t bytes[kRecordSize]) {
  PutText(bytes + kRecordFirstNameAt, record.firstName);
  PutText(bytes + kRecordLastNameAt, record.lastName);
  PutText(bytes + kRecordNicknameAt, record.nickname);
  PutLe16(bytes + kRecordDayAt, record.day);
  PutLe16(bytes + kRecordMonthAt, record.month);
  PutLe16(bytes + kRecordYearAt, record.year);
}

void DecodeRecord(const uint8_t bytes[kRecordSize], BirthdayRecord* record) {
  GetText(bytes + kRecordFirstNameAt, &record->firstName);
  GetText(bytes + kRecordLastNameAt, &record->lastName);
  GetText(bytes + kRecordNicknameAt, &record->nickname);
  record->day = RecordWord(bytes, kRecordDayAt);
  record->month = RecordWord(bytes, kRecordMonthAt);
  record->year = RecordWord(bytes, kRecordYearAt);
}
