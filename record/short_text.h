// The runtime's text type: up to 255 single-byte characters behind a length byte.
#pragma once

#include <cstdint>
#include <cstring>

constexpr int kShortTextMax = 255;  // one length byte counts the characters

struct ShortText {
  uint8_t length;
  uint8_t chars[kShortTextMax];
};

// A text from the first bytes of a C string, cut at 255 characters.
inline ShortText MakeText(const char* literal) {
  ShortText text{};
  size_t n = std::strlen(literal);
  if (n > kShortTextMax) n = kShortTextMax;
  text.length = static_cast<uint8_t>(n);
  std::memcpy(text.chars, literal, n);
  return text;
}

// count characters after the text's own, as far as they fit: every join cuts at 255.
inline void AppendChars(ShortText* text, const uint8_t* chars, int count) {
  int room = kShortTextMax - text->length;
  int n = count < room ? count : room;
  if (n > 0) std::memcpy(text->chars + text->length, chars, static_cast<size_t>(n));
  text->length = static_cast<uint8_t>(text->length + (n > 0 ? n : 0));
}

// a followed by b, cut at 255 characters like every join.
inline ShortText Join(const ShortText& a, const ShortText& b) {
  ShortText text = a;
  AppendChars(&text, b.chars, b.length);
  return text;
}

inline ShortText Join(const ShortText& a, const char* b) { return Join(a, MakeText(b)); }

// Appends one character; a full text stays as it is and the character is lost.
inline void AppendChar(ShortText* text, uint8_t c) {
  if (text->length < kShortTextMax) text->chars[text->length++] = c;
}

inline bool SameText(const ShortText& a, const ShortText& b) {
  return a.length == b.length && std::memcmp(a.chars, b.chars, a.length) == 0;
}
