// One month's birthdays found in the open data file in one reading of it, for the month view.
//
// Design note. The month view draws its days in order and, within a day, the birthdays in
// file order; the old program found them by reading the whole file record by record once
// for every day of the month. Here one pass looks at every record's month and day in the
// file mapped into memory (which costs less than reading it into a buffer). Day 1 comes
// first in the drawing, and its birthdays are those of a plain scan from the first record,
// so they are drawn as the pass finds them. Those of the later days are held, their names
// copied, so that the drawing then reads nothing more, however many birthdays the month or
// one day has. The memory grows with the held matches: a place and the names' own bytes each.
//
// Nothing here reports a failure: where the pass cannot serve, it says how many records it
// looked at, and the view scans record by record from there and meets the failure where
// the old program met it, with day 1's lines before it already the same.
#include "store/month_scan.h"

#include <cstring>
#include <new>
#include <vector>

#include "platform/dos_file.h"
#include "record/record.h"

static constexpr uint64_t kPositionLimit = 0xFFFFFFFFu;  // positions are 32-bit byte offsets
static constexpr uint32_t kPrefetchRecords = 64;         // how far ahead the loads run

static std::vector<size_t> heldAt[32];  // each later day's birthdays: where their names start in names
static std::vector<uint8_t> names;     // the held names, three length-prefixed texts a birthday

// What the pass looks for, and how far it got.
static uint16_t wantedMonth;
static uint8_t wantedLastDay;
static void (*drawFirstDay)(const HeldNames& names);
static uint32_t served;

static void Release() {
  for (std::vector<size_t>& day : heldAt) day.clear();
  names.clear();
}

// Each text is its length byte, then its characters.
static HeldText TextAt(const uint8_t* slot) { return HeldText{slot + 1, slot[0]}; }

// A matching record's three texts, copied out of the file's mapped bytes first: a page that
// cannot be read stops the pass at a plain copy, never inside the drawing or the holding.
struct NameBytes {
  uint8_t bytes[3 * 256];
  uint32_t count;
};

static void CopyText(const uint8_t* slot, NameBytes* out) {
  uint32_t n = 1u + slot[0];
  uint8_t* to = out->bytes + out->count;
  for (uint32_t i = 0; i < n; ++i) to[i] = slot[i];  // short texts: cheaper than a call
  out->count += n;
}

static void CopyNames(const uint8_t* record, NameBytes* out) {
  out->count = 0;
  CopyText(record + kRecordFirstNameAt, out);
  CopyText(record + kRecordLastNameAt, out);
  CopyText(record + kRecordNicknameAt, out);
}

static HeldNames NamesAt(const uint8_t* first) {
  const uint8_t* last = first + 1 + first[0];
  const uint8_t* nickname = last + 1 + last[0];
  return HeldNames{TextAt(first), TextAt(last), TextAt(nickname)};
}

// One window of the file: its whole records, as far as their positions fit in 32 bits.
static bool LookAtWindow(const uint8_t* bytes, uint64_t offset, uint64_t count) {
  uint64_t whole = count / kRecordSize * kRecordSize;
  if (offset + whole > kPositionLimit) whole = (kPositionLimit - offset) / kRecordSize * kRecordSize;
  static NameBytes copy;
  const uint8_t* end = bytes + whole;
  for (const uint8_t* record = bytes; record < end; record += kRecordSize, ++served) {
    // The loads run ahead: the month and day some records on, and the names of a match
    // half as far on, come from memory while this record is looked at.
    const uint8_t* ahead = record + kPrefetchRecords * kRecordSize;
    if (ahead < end) __builtin_prefetch(ahead + kRecordDayAt);
    const uint8_t* nearer = record + kPrefetchRecords / 2 * kRecordSize;
    if (nearer < end && RecordWord(nearer, kRecordMonthAt) == wantedMonth) {
      __builtin_prefetch(nearer + kRecordFirstNameAt);
      __builtin_prefetch(nearer + kRecordLastNameAt);
      __builtin_prefetch(nearer + kRecordNicknameAt);
    }
    if (RecordWord(record, kRecordMonthAt) != wantedMonth) continue;
    uint16_t day = RecordWord(record, kRecordDayAt);
    if (day < 1 || day > wantedLastDay) continue;  // never shown: no day of this month
    CopyNames(record, &copy);
    if (day == 1) {
      drawFirstDay(NamesAt(copy.bytes));
    } else {
      heldAt[day].push_back(names.size());
      names.insert(names.end(), copy.bytes, copy.bytes + copy.count);
    }
  }
  // A broken last record, or positions past 32 bits: the record scan takes it from there.
  return whole == count;
}

MonthPass HoldMonth(uint16_t month, uint8_t lastDay, void (*drawFirst)(const HeldNames& names)) {
  Release();
  wantedMonth = month;
  wantedLastDay = lastDay;
  drawFirstDay = drawFirst;
  served = 0;
  bool whole = false;
  try {
    whole = LookAtFileBytes(LookAtWindow);
  } catch (const std::bad_alloc&) {  // names beyond the memory: the record scan draws them, slowly
    Release();
    names.shrink_to_fit();
    for (std::vector<size_t>& day : heldAt) day.shrink_to_fit();
  }
  if (!whole) Release();
  return MonthPass{whole, served};
}

uint32_t HeldOnDay(uint8_t day) { return day < 32 ? static_cast<uint32_t>(heldAt[day].size()) : 0; }

HeldNames HeldBirthday(uint8_t day, uint32_t i) { return NamesAt(names.data() + heldAt[day][i]); }
