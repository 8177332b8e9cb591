// Stable identifiers for the list's entries.
#include "cli/formats/entry_uid.h"

#include <cstdio>

// FNV-1a, 64 bits.
static constexpr uint64_t kFnvOffset = 0xcbf29ce484222325u;
static constexpr uint64_t kFnvPrime = 0x100000001b3u;

static void Mix(uint64_t* hash, uint8_t byte) { *hash = (*hash ^ byte) * kFnvPrime; }

static void MixText(uint64_t* hash, const ShortText& text) {
  Mix(hash, text.length);
  for (int at = 0; at < text.length; ++at) Mix(hash, text.chars[at]);
}

static void MixWord(uint64_t* hash, uint16_t word) {
  Mix(hash, static_cast<uint8_t>(word & 0xFF));
  Mix(hash, static_cast<uint8_t>(word >> 8));
}

// Only what the entry says counts, not the bytes past each text's length, so rewriting an
// entry unchanged keeps its identifier.
static uint64_t EntryHash(const BirthdayRecord& record) {
  uint64_t hash = kFnvOffset;
  MixText(&hash, record.firstName);
  MixText(&hash, record.lastName);
  MixText(&hash, record.nickname);
  MixWord(&hash, record.day);
  MixWord(&hash, record.month);
  MixWord(&hash, record.year);
  return hash;
}

std::string EntryUids::Next(const BirthdayRecord& record) {
  uint64_t hash = EntryHash(record);
  uint64_t occurrence = ++seen_[hash];
  // All 64 bits of the hash appear around the version and variant bits, so different
  // hashes never give the same identifier.
  char text[64];
  std::snprintf(text, sizeof text, "urn:uuid:%08x-%04x-%04x-%04x-%012llx",
                static_cast<unsigned>(hash >> 32), static_cast<unsigned>((hash >> 16) & 0xFFFF),
                static_cast<unsigned>(0x8000 | ((hash >> 4) & 0x0FFF)),
                static_cast<unsigned>(0x8000 | (hash & 0xF)),
                static_cast<unsigned long long>(occurrence & 0xFFFFFFFFFFFFu));
  return text;
}
