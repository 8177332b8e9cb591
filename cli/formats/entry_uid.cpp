// Stable identifiers for the list's entries.
#include "cli/formats/entry_uid.h"

#include <cstdio>
#include <string>

#include "record/fnv_hash.h"

// Only what the entry says counts, not the bytes past each text's length, so rewriting an
// entry unchanged keeps its identifier: the hash of its person key.
static uint64_t EntryHash(const BirthdayRecord& record) {
  uint8_t bytes[kRecordSize];
  EncodeRecord(record, bytes);
  std::string key;
  AppendPersonKey(bytes, &key);
  return Fnv1a64(key);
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
