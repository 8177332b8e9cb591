// Text made safe for one line.
#include "fileio/printable_utf8.h"

#include <cstdint>

static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

std::string PrintableUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    size_t length = Utf8SequenceLength(text, at);
    uint8_t lead = static_cast<uint8_t>(text[at]);
    bool control = length == 1 && (lead < 0x20 || lead == 0x7F);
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
