// The DOS code pages that Polish lists were typed under, as ISO-8859-2, and the test of
// whether a list looks typed under one of them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

enum class CodePage { kCp852, kMazovia };

// "cp852" or "mazovia", as recode's --from takes them.
std::optional<CodePage> CodePageNamed(std::string_view name);
std::string_view CodePageOption(CodePage page);  // "cp852", "mazovia"
std::string_view CodePageTitle(CodePage page);   // "code page 852", "the Mazovia code"

// One byte of the code page as the ISO-8859-2 byte of the same character, or of the nearest
// one when ISO-8859-2 lacks it (box drawing as + - | #, others as ?): always one byte for
// one, so that texts keep their lengths. Bytes below 0x80 are ASCII in all of them.
struct Latin2Byte {
  uint8_t byte;
  bool exact;  // the same character; false: transliterated
};
Latin2Byte ToLatin2(CodePage page, uint8_t byte);

// Whether a list's texts look typed under 852 or Mazovia: they hold bytes from 0x80 to
// 0x9F, which are control codes in ISO-8859-2 and never in a name, and the bytes above
// 0x7F are mostly Polish letters in that code page, more of them than in the other.
class CodePageDetector {
 public:
  void Add(std::span<const uint8_t> text);
  // The three texts of a record's disk form.
  void AddRecord(std::span<const uint8_t> recordBytes);

  std::optional<CodePage> Verdict() const;
  // One line for a person: what the bytes say and the command that mends them; empty when
  // there is no verdict.
  std::string Finding() const;

 private:
  size_t controlBytes_ = 0;    // 0x80 to 0x9F
  size_t highBytes_ = 0;       // 0x80 and above
  size_t polish_[2] = {0, 0};  // of the high bytes, Polish letters in 852 and in Mazovia
};
