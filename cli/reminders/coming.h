// The coming birthdays of a list: which fall from a day through N days later, in what
// order, and the lines that upcoming and remind show for them.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/calendar.h"
#include "cli/options.h"
#include "cli/reminders/name_days.h"
#include "cli/result.h"
#include "record/record.h"

// Where 29 February is reminded in a common year.
enum class LeapDay { kFeb28, kMar1 };

// Which name days are reminded beside the birthdays: none, each person's main date (the
// one most calendars give), or every date the calendars print for the name.
enum class NameDayChoice { kOff, kMain, kAll };

// What to look for: the list, the first day, how many days after it, the leap-day rule.
struct ComingQuery {
  std::string path;
  Date today;
  uint16_t days;
  LeapDay leapDay;
  bool noListYet = false;  // the default list, not made yet: nobody is due, and that is said
  NameDayChoice nameDays = NameDayChoice::kMain;
  OwnNameDays own;  // the user's own name days
};

// The options that upcoming and remind share.
extern const OptionSpec kComingOptions[5];  // --days --date --leap-day --name-days --file
// The query from parsed options; a bad --days, --date or --leap-day is a usage error.
Result<ComingQuery> MakeComingQuery(const ParsedOptions& options, long defaultDays);

// Bytes appended in blocks that are never moved or cleared once made.
class KeptBytes {
 public:
  static constexpr size_t kBlock = size_t{64} * 1024;  // many records a block; room for any one
  static constexpr size_t kSlack = 32;                 // writable past the end of what Extend gives
  // Room for size more bytes (at most kBlock), at the end of the last block or in a new one.
  uint8_t* Extend(size_t size);
  // The blocks' bytes, in order.
  std::span<const uint8_t> Block(size_t index) const {
    return {blocks_[index].get(), used_[index]};
  }
  size_t Blocks() const { return blocks_.size(); }

 private:
  std::vector<std::unique_ptr<uint8_t[]>> blocks_;
  std::vector<size_t> used_;
};

// One day of the query, and the people it lists, in list order. Each is kept as its
// number, year and the list's bytes of its three names, appended as the scan goes, so
// that a listed record costs one copy of its names and no allocation of its own.
struct ComingDay {
  Date date{};         // none (0) for a day that no date falls on
  uint16_t days = 0;   // from today
  uint32_t count = 0;  // people kept
  KeptBytes kept;
};

struct ComingList {
  std::vector<ComingDay> days;  // every day of the query, from today on
  uint32_t badDates = 0;        // records left out for a date no calendar has
  bool Empty() const;
};

// Reads the list once, keeping what falls in the query's days; the trailing-bytes and
// left-out-dates warnings go to standard error.
Result<ComingList> FindComing(const ComingQuery& query);

// One person as a day keeps it: a birthday, or a name day.
struct ComingEntry {
  uint32_t number;                     // the place in the window's list, from 1
  bool nameDay;                        // the person's name day, not the birthday
  uint16_t year;                       // as stored; 0: unknown
  std::optional<int> age;              // none when the year is unknown or later than the day's
  std::span<const uint8_t> firstName;  // the list's bytes, ISO-8859-2
  std::span<const uint8_t> lastName;
  std::span<const uint8_t> nickname;
};

// Calls visit for each person of the day, in list order.
template <class Visit>
void ForEachEntry(const ComingDay& day, Visit visit) {
  for (size_t block = 0; block < day.kept.Blocks(); ++block) {
    std::span<const uint8_t> kept = day.kept.Block(block);
    for (const uint8_t* bytes = kept.data(); bytes < kept.data() + kept.size();) {
      ComingEntry entry{};
      std::memcpy(&entry.number, bytes, sizeof entry.number);
      std::memcpy(&entry.year, bytes + 4, sizeof entry.year);
      entry.nameDay = bytes[6] != 0;
      bytes += 7;
      for (std::span<const uint8_t>* name : {&entry.firstName, &entry.lastName, &entry.nickname}) {
        *name = std::span<const uint8_t>(bytes + 1, bytes[0]);
        bytes += 1 + bytes[0];
      }
      if (!entry.nameDay && entry.year != 0 && entry.year <= day.date.year)
        entry.age = day.date.year - entry.year;
      visit(entry);
    }
  }
}

// A line for each person, without the line break: the when padded to the widest of the
// list, two blanks, the name, and the age when known. Today's lines come first.
std::vector<std::string> ComingLines(const ComingList& list);
// Those lines on standard output, written as they are made; on a terminal, today's stand
// out in bold.
Status PrintComingLines(const ComingList& list);

// Standard output through a buffer of about 1 MiB written out as it fills, so that a long
// listing is never held whole.
class OutBuffer {
 public:
  static constexpr size_t kSize = 1 << 20;

  // Room for at most most more bytes (most well under kSize), the buffer written out first
  // when they might not fit; a failed write is kept for Flush.
  char* Room(size_t most) {
    if (status_ && at_ + most > buffer_.get() + kSize) status_ = Flush();
    return at_;
  }
  void Advance(char* end) { at_ = end; }
  // What the buffer holds out; the first failure from here on.
  Status Flush();

 private:
  std::unique_ptr<char[]> buffer_ = std::make_unique_for_overwrite<char[]>(kSize);
  char* at_ = buffer_.get();
  Status status_ = Done{};
};

// text copied at out; returns the end.
inline char* PutText(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}
