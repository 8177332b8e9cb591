// One month's birthdays found in the open data file in one reading of it, for the month view.
//
// Design note. The month view draws its days in order and, within a day, the birthdays in
// file order; the old program found them by reading the whole file record by record once
// for every day of the month. Here one pass looks at every record's month and day in the
// file mapped into memory (which costs less than reading it into a buffer: only the month,
// the day and a match's names come from memory) and holds the names of every match, so
// that the drawing then reads nothing more, however many birthdays the month or one day
// has. The memory grows with the matches: a place and the names' own bytes each. Holding
// them all and drawing afterwards is also faster than drawing day 1 while the pass goes
// on: the pass then streams from memory undisturbed, and the drawing reads the held names
// from the cache.
//
// Nothing here reports a failure: when the pass cannot serve, the view scans record by
// record and meets the failure where the old program met it.
#include "store/month_scan.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/dos_file.h"
#include "record/record.h"

static constexpr uint64_t kPositionLimit = 0xFFFFFFFFu;  // positions are 32-bit byte offsets
static constexpr uint32_t kPrefetchRecords = 64;         // how far ahead the loads run

static std::vector<size_t> heldAt[32];  // each day's birthdays: where their names start in names
static std::vector<uint8_t> names;      // the held names, three length-prefixed texts a birthday,
static size_t namesUsed = 0;            // in its first namesUsed bytes

// What the pass looks for.
static uint16_t wantedMonth;
static uint8_t wantedLastDay;

static void Release() {
  for (std::vector<size_t>& day : heldAt) day.clear();
  namesUsed = 0;
}

static constexpr size_t kMostNameBytes = size_t{3} * 256;  // three texts with their length bytes

// n bytes (1 to 16) from from to to, in two moves that may overlap: no loop to guess the
// end of, and no byte read past the text's own (a read past it may be a line more from memory).
template <size_t Size>
static void MoveEnds(const uint8_t* from, uint8_t* to, size_t n) {
  uint8_t head[Size], tail[Size];
  std::memcpy(head, from, Size);
  std::memcpy(tail, from + n - Size, Size);
  std::memcpy(to, head, Size);
  std::memcpy(to + n - Size, tail, Size);
}

// The slot's text, length byte and characters, to to; returns the byte after it.
static uint8_t* CopyText(const uint8_t* slot, uint8_t* to) {
  size_t n = 1u + slot[0];
  size_t done = 0;
  for (; n - done > 16; done += 16) std::memcpy(to + done, slot + done, 16);
  size_t rest = n - done;
  if (rest >= 8)
    MoveEnds<8>(slot + done, to + done, rest);
  else if (rest >= 4)
    MoveEnds<4>(slot + done, to + done, rest);
  else
    for (size_t i = done; i < n; ++i) to[i] = slot[i];
  return to + n;
}

// A matching record's three texts, copied out of the file's mapped bytes into room got
// before: a page that cannot be read stops the pass at a plain copy, never with memory
// being got.
static uint8_t* CopyNames(const uint8_t* record, uint8_t* to) {
  to = CopyText(record + kRecordFirstNameAt, to);
  to = CopyText(record + kRecordLastNameAt, to);
  return CopyText(record + kRecordNicknameAt, to);
}

// Room for one more birthday's names at namesUsed, got before its bytes are copied.
static void MakeRoom() {
  if (names.size() - namesUsed >= kMostNameBytes) return;
  names.resize(std::max<size_t>(2 * names.size(), size_t{1} << 16));
}

// One window of the file: its whole records, as far as their positions fit in 32 bits.
static bool LookAtWindow(const uint8_t* bytes, uint64_t offset, uint64_t count) {
  uint64_t whole = count / kRecordSize * kRecordSize;
  if (offset + whole > kPositionLimit)
    whole = (kPositionLimit - offset) / kRecordSize * kRecordSize;
  const uint8_t* end = bytes + whole;
  for (const uint8_t* record = bytes; record < end; record += kRecordSize) {
    // The loads run ahead: the month and day some records on, and the names of a match
    // half as far on, come from memory while this record is looked at.
    const uint8_t* ahead = record + size_t{kPrefetchRecords} * kRecordSize;
    if (ahead < end) __builtin_prefetch(ahead + kRecordDayAt);
    const uint8_t* nearer = record + size_t{kPrefetchRecords / 2} * kRecordSize;
    if (nearer < end && RecordWord(nearer, kRecordMonthAt) == wantedMonth) {
      __builtin_prefetch(nearer + kRecordFirstNameAt);
      __builtin_prefetch(nearer + kRecordLastNameAt);
      __builtin_prefetch(nearer + kRecordNicknameAt);
    }
    if (RecordWord(record, kRecordMonthAt) != wantedMonth) continue;
    uint16_t day = RecordWord(record, kRecordDayAt);
    if (day < 1 || day > wantedLastDay) continue;  // never shown: no day of this month
    MakeRoom();
    heldAt[day].push_back(namesUsed);
    namesUsed = static_cast<size_t>(CopyNames(record, names.data() + namesUsed) - names.data());
  }
  // A broken last record, or positions past 32 bits: the record scan reports it.
  return whole == count;
}

bool HoldMonth(uint16_t month, uint8_t lastDay) {
  Release();
  wantedMonth = month;
  wantedLastDay = lastDay;
  bool held = false;
  try {
    held = LookAtFileBytes(LookAtWindow);
  } catch (const std::bad_alloc&) {  // names beyond the memory: the record scan draws them, slowly
    Release();
    names.clear();
    names.shrink_to_fit();
    for (std::vector<size_t>& day : heldAt) day.shrink_to_fit();
  }
  if (!held) Release();
  return held;
}

HeldDay HeldOn(uint8_t day) {
  if (day >= 32) return HeldDay{names.data(), nullptr, 0};
  return HeldDay{names.data(), heldAt[day].data(), static_cast<uint32_t>(heldAt[day].size())};
}
