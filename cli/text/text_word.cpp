// Texts as words: %XX for every byte that could split, end or change a line.
#include "cli/text/text_word.h"

#include <algorithm>
#include <cstdint>

#include "record/hex_digits.h"

void AppendTextWord(std::string* line, std::string_view text, std::string_view alsoCoded) {
  if (text.empty()) *line += '%';
  for (char c : text) {
    auto byte = static_cast<uint8_t>(c);
    if (byte > 0x20 && byte < 0x7F && c != '%' && alsoCoded.find(c) == std::string_view::npos) {
      *line += c;
    } else {
      *line += '%';
      AppendHex(line, byte, 2, kUpperHexDigits);
    }
  }
}

bool ReadTextWord(std::string_view word, std::string* text) {
  text->clear();
  if (word == "%") return true;
  for (size_t at = 0; at < word.size(); ++at) {
    if (word[at] != '%') {
      *text += word[at];
      continue;
    }
    size_t high =
        at + 1 < word.size() ? kUpperHexDigits.find(word[at + 1]) : std::string_view::npos;
    size_t low = at + 2 < word.size() ? kUpperHexDigits.find(word[at + 2]) : std::string_view::npos;
    if (high == std::string_view::npos || low == std::string_view::npos) return false;
    *text += static_cast<char>(high * 16 + low);
    at += 2;
  }
  return true;
}

std::vector<std::string_view> SplitAtBlanks(std::string_view line) {
  std::vector<std::string_view> words;
  for (size_t at = 0; at <= line.size();) {
    size_t blank = std::min(line.find(' ', at), line.size());
    words.push_back(line.substr(at, blank - at));
    at = blank + 1;
  }
  return words;
}
