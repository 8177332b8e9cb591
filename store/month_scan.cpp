// One month's birthdays found in the open data file in one reading of it, for the month view.
//
// Design note. The month view draws its days in order and, within a day, the birthdays in
// file order; the old program found them by reading the whole file record by record once
// for every day of the month. Here one pass reads the file in blocks of whole records,
// looks at each record's month and day, and keeps the names of every match, so that the
// drawing then reads nothing more, however many birthdays the month or one day has. The
// memory grows with the matches: a place and the names' own bytes each. Nothing here reports
// a failure: when the pass cannot serve, the view scans record by record and meets the
// failure where the old program met it.
#include "store/month_scan.h"

#include <new>
#include <vector>

#include "platform/dos_file.h"
#include "record/record.h"

static constexpr uint32_t kBlockRecords = 1354;          // 1 MiB of whole records a read
static constexpr uint64_t kPositionLimit = 0xFFFFFFFFu;  // positions are 32-bit byte offsets

static std::vector<uint8_t> block(kBlockRecords * kRecordSize);
static std::vector<size_t> heldAt[32];     // each day's birthdays: where their names start in names
static std::vector<uint8_t> names;        // the held names, three length-prefixed texts a birthday

// The slot's text (length byte and characters) at the end of names.
static void HoldText(const uint8_t* slot) { names.insert(names.end(), slot, slot + 1 + slot[0]); }

static void Release() {
  for (std::vector<size_t>& day : heldAt) day.clear();
  names.clear();
}

static bool Pass(uint16_t month, uint8_t lastDay) {
  for (uint64_t offset = 0;;) {
    int64_t got = ReadFileBytes(offset, block.data(), static_cast<uint32_t>(block.size()));
    // A failed read or a broken last record: the record scan reports it.
    if (got < 0 || got % kRecordSize != 0 || offset + static_cast<uint64_t>(got) > kPositionLimit) return false;
    const uint8_t* end = block.data() + got;
    for (const uint8_t* record = block.data(); record < end; record += kRecordSize) {
      if (RecordWord(record, kRecordMonthAt) != month) continue;
      uint16_t day = RecordWord(record, kRecordDayAt);
      if (day < 1 || day > lastDay) continue;  // never shown: no day of this month
      heldAt[day].push_back(names.size());
      HoldText(record);
      HoldText(record + kRecordLastNameAt);
      HoldText(record + kRecordNicknameAt);
    }
    offset += static_cast<uint64_t>(got);
    if (static_cast<size_t>(got) < block.size()) return true;  // the end of the file
  }
}

bool HoldMonth(uint16_t month, uint8_t lastDay) {
  Release();
  bool held = false;
  try {
    held = Pass(month, lastDay);
  } catch (const std::bad_alloc&) {  // names beyond the memory: the record scan draws them, slowly
    Release();
    names.shrink_to_fit();
    for (std::vector<size_t>& day : heldAt) day.shrink_to_fit();
  }
  if (!held) Release();
  return held;
}

uint32_t HeldOnDay(uint8_t day) { return day < 32 ? static_cast<uint32_t>(heldAt[day].size()) : 0; }

// Each held text is its length byte, then its characters.
static HeldText TextAt(const uint8_t* slot) { return HeldText{slot + 1, slot[0]}; }

HeldNames HeldBirthday(uint8_t day, uint32_t i) {
  const uint8_t* first = names.data() + heldAt[day][i];
  const uint8_t* last = first + 1 + first[0];
  const uint8_t* nickname = last + 1 + last[0];
  return HeldNames{TextAt(first), TextAt(last), TextAt(nickname)};
}
