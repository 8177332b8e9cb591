// One month's birthdays found in the open data file with a few large reads, for the month view.
//
// Design note. The month view draws its days in order and, within a day, the birthdays in
// file order; the old program found them by reading the whole file record by record once
// for every day of the month. A pass here reads the file in blocks of whole records, looks
// only at each record's day and month, counts the matches of every day and holds their
// places, so that the view then reads just those records with the ordinary primitives.
// The first pass of a drawing counts and, when everything fits, holds the whole month.
// Otherwise the view asks again at each day that is not held, and a pass holds that day
// and as many whole days after it as fit. Nothing here reports a failure: when a pass
// cannot serve, the view scans record by record and meets the failure where the old
// program met it.
#include "store/month_scan.h"

#include <cstring>

#include "platform/dos_file.h"

static constexpr uint32_t kBlockRecords = 256;            // 198 KB a read: a few dozen for 10,000
static constexpr uint64_t kPositionLimit = 0xFFFFFFFFu;  // positions are 32-bit byte offsets

static uint8_t block[kBlockRecords * kRecordSize];

// What the passes found in the open file, for one drawing of one month.
struct MonthMatches {
  uint32_t records;                // whole records in the file
  uint32_t dayTotal[32];           // matches of each day 1 to 31 in the whole file
  uint8_t firstHeld;               // the days whose matches are held: firstHeld to lastHeld,
  uint8_t lastHeld;                // none when lastHeld < firstHeld
  uint32_t held;                   // matches held
  uint32_t place[kHeldMatchMax];   // their places in the file, in file order
  uint8_t day[kHeldMatchMax];      // and their days
};

static MonthMatches monthMatches;

// One pass over the whole file: counts each day's matches when counting, and holds the
// matches of days holdFirst to holdLast while there is room. Sets records; false when a
// read failed, the file ends part-way into a record, or its positions pass 32 bits.
static bool Pass(uint16_t month, uint8_t lastDay, uint8_t holdFirst, uint8_t holdLast,
                 bool counting, bool* overflow) {
  MonthMatches& m = monthMatches;
  uint32_t place = 0;
  m.held = 0;
  *overflow = false;
  for (;;) {
    uint64_t offset = uint64_t{place} * kRecordSize;
    int64_t got = ReadFileBytes(offset, block, sizeof block);
    if (got < 0) return false;
    if (got % kRecordSize != 0) return false;  // a broken last record: the record scan reports it
    if (offset + static_cast<uint64_t>(got) > kPositionLimit) return false;
    uint32_t count = static_cast<uint32_t>(got / kRecordSize);
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* record = block + i * kRecordSize;
      if (RecordWord(record, kRecordMonthAt) != month) continue;
      uint16_t day = RecordWord(record, kRecordDayAt);
      if (day < 1 || day > lastDay) continue;  // never shown: no day of this month
      if (counting) ++m.dayTotal[day];
      if (day < holdFirst || day > holdLast) continue;
      if (m.held == kHeldMatchMax) {
        *overflow = true;
        continue;
      }
      m.place[m.held] = place + i;
      m.day[m.held] = static_cast<uint8_t>(day);
      ++m.held;
    }
    place += count;
    if (count < kBlockRecords) break;  // the end of the file
  }
  if (counting) {
    m.records = place;
    return true;
  }
  return place == m.records;  // a file that changed between passes is not served
}

bool HoldDaysFrom(uint16_t month, uint8_t firstDay, uint8_t lastDay) {
  MonthMatches& m = monthMatches;
  m.firstHeld = firstDay;
  m.lastHeld = static_cast<uint8_t>(firstDay - 1);
  bool overflow = false;
  if (firstDay == 1) {
    std::memset(m.dayTotal, 0, sizeof m.dayTotal);
    if (!Pass(month, lastDay, 1, lastDay, true, &overflow)) {
      m.held = 0;
      return false;
    }
    if (!overflow) {
      m.lastHeld = lastDay;
      return true;
    }
  }
  // Whole days from firstDay while their matches fit.
  uint32_t total = 0;
  uint8_t last = static_cast<uint8_t>(firstDay - 1);
  while (last < lastDay && total + m.dayTotal[last + 1] <= kHeldMatchMax)
    total += m.dayTotal[++last];
  m.held = 0;
  if (last < firstDay) return true;  // firstDay alone is too many: the view scans it by record
  if (!Pass(month, lastDay, firstDay, last, false, &overflow) || overflow) {
    m.held = 0;
    return false;
  }
  m.lastHeld = last;
  return true;
}

uint32_t RecordsInFile() { return monthMatches.records; }
uint32_t DayMatches(uint8_t day) { return day < 32 ? monthMatches.dayTotal[day] : 0; }
uint8_t LastDayHeld() { return monthMatches.lastHeld; }
uint32_t HeldMatches() { return monthMatches.held; }
uint32_t HeldPlace(uint32_t i) { return monthMatches.place[i]; }
uint8_t HeldDay(uint32_t i) { return monthMatches.day[i]; }
