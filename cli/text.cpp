// Text between the list's ISO-8859-2 bytes and UTF-8.
#include "cli/text.h"

#include <iconv.h>

#include <array>

static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

static bool IsControlByte(uint8_t byte) { return byte < 0x20 || (byte >= 0x7F && byte < 0xA0); }

// UTF-8 of each ISO-8859-2 byte, converted by iconv once: the codes below 0xA0 are ASCII or
// controls, the others one letter or sign each.
static const std::array<std::string, 256>& Latin2Table() {
  static const std::array<std::string, 256> table = [] {
    std::array<std::string, 256> made;
    iconv_t converter = iconv_open("UTF-8", "ISO-8859-2");
    for (int code = 0; code < 256; ++code) {
      uint8_t byte = static_cast<uint8_t>(code);
      if (IsControlByte(byte)) {
        made[code] = kReplacement;
        continue;
      }
      if (code < 0x80) {
        made[code] = std::string(1, static_cast<char>(code));
        continue;
      }
      char in[1] = {static_cast<char>(code)};
      char out[8];
      char* inAt = in;
      char* outAt = out;
      size_t inLeft = 1;
      size_t outLeft = sizeof out;
      bool converted = converter != reinterpret_cast<iconv_t>(-1) &&
                       iconv(converter, &inAt, &inLeft, &outAt, &outLeft) != static_cast<size_t>(-1);
      made[code] = converted ? std::string(out, outAt) : std::string(kReplacement);
    }
    if (converter != reinterpret_cast<iconv_t>(-1)) iconv_close(converter);
    return made;
  }();
  return table;
}

std::string Latin2ToUtf8(std::span<const uint8_t> bytes) {
  const std::array<std::string, 256>& table = Latin2Table();
  std::string out;
  out.reserve(bytes.size() * 2);
  for (uint8_t byte : bytes) out += table[byte];
  return out;
}

std::string Latin2ToUtf8(const ShortText& text) {
  return Latin2ToUtf8(std::span<const uint8_t>(text.chars, text.length));
}

// The length of the UTF-8 sequence at text[at], or 0 when it is not a valid one.
static size_t SequenceLength(std::string_view text, size_t at) {
  uint8_t lead = static_cast<uint8_t>(text[at]);
  size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3
                  : lead >= 0xF0 && lead < 0xF5 ? 4 : 0;
  if (length == 0 || at + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i)
    if ((static_cast<uint8_t>(text[at + i]) & 0xC0) != 0x80) return 0;
  uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) code = (code << 6) | (static_cast<uint8_t>(text[at + i]) & 0x3F);
  bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
  bool surrogate = code >= 0xD800 && code < 0xE000;
  if (overlong || surrogate || code > 0x10FFFF) return 0;
  return length;
}

std::string PrintableUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    size_t length = SequenceLength(text, at);
    uint8_t lead = static_cast<uint8_t>(text[at]);
    bool control = length == 1 && IsControlByte(lead);
    bool c1 = length == 2 && lead == 0xC2 && static_cast<uint8_t>(text[at + 1]) < 0xA0;
    if (length == 0 || control || c1) {
      out += kReplacement;
      at += length == 0 ? 1 : length;
      continue;
    }
    out.append(text.substr(at, length));
    at += length;
  }
  return out;
}
