// A text of any bytes as one word of a line of printable ASCII, and back: the sync's state
// file holds the list's texts so, and a card carries the list's own texts so.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// text appended to line as one word: each byte outside "!" to "~", "%" itself and each
// byte of alsoCoded as %XX (two upper-case hex digits); "%" alone for an empty text.
void AppendTextWord(std::string* line, std::string_view text, std::string_view alsoCoded = {});

// The text of a word written so (any other byte of the word stands for itself); false,
// with text cut short, when a "%" is not followed by two upper-case hex digits.
bool ReadTextWord(std::string_view word, std::string* text);

// The words of a line between single blanks, empty ones included: "a  b" is "a", "", "b".
std::vector<std::string_view> SplitAtBlanks(std::string_view line);

// The first line of *text, without its line feed, taken off it; false when the text has no
// line feed left (a file cut short).
inline bool TakeLine(std::string_view* text, std::string_view* line) {
  size_t end = text->find('\n');
  if (end == std::string_view::npos) return false;
  *line = text->substr(0, end);
  text->remove_prefix(end + 1);
  return true;
}
