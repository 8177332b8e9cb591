// Fuzz target: the writers' escaping and folding on any text, as the sync gives them texts
// from a server: an escaped value unescapes to the text, folded lines unfold to the line,
// no line is longer than 75 octets, a UTF-8 character is never split, and a CSV field
// reads back as the text.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "cli/formats/csv_write.h"
#include "cli/formats/vcard_write.h"
#include "tests/fuzz/fuzz_check.h"

// The text with every CRLF and CR as LF: what an escaped value stands for.
static std::string LineBreaksAsLf(std::string_view text) {
  std::string out;
  for (size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\r') {
      if (at + 1 < text.size() && text[at + 1] == '\n') ++at;
      out += '\n';
    } else {
      out += text[at];
    }
  }
  return out;
}

static bool Unescape(std::string_view value, std::string* text) {
  for (size_t at = 0; at < value.size(); ++at) {
    if (value[at] != '\\') {
      *text += value[at];
      continue;
    }
    if (++at == value.size()) return false;
    char next = value[at];
    if (next == 'n')
      *text += '\n';
    else if (next == '\\' || next == ',' || next == ';')
      *text += next;
    else
      return false;
  }
  return true;
}

static bool IsContinuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

// Lead bytes followed by as many continuation bytes as they announce, and nothing else.
static bool IsUtf8(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    uint8_t lead = static_cast<uint8_t>(text[at]);
    size_t length = lead < 0x80             ? 1
                    : (lead & 0xE0) == 0xC0 ? 2
                    : (lead & 0xF0) == 0xE0 ? 3
                    : (lead & 0xF8) == 0xF0 ? 4
                                            : 0;
    if (length == 0 || at + length > text.size()) return false;
    for (size_t i = 1; i < length; ++i)
      if (!IsContinuation(static_cast<uint8_t>(text[at + i]))) return false;
    at += length;
  }
  return true;
}

static void CheckFolded(std::string_view unfolded, const std::string& folded) {
  FuzzCheck(folded.size() >= 2 && folded.ends_with("\r\n"), "a folded line ends in CRLF");
  std::string back;
  bool utf8 = IsUtf8(unfolded);
  size_t start = 0;
  for (size_t end; (end = folded.find("\r\n", start)) != std::string::npos;) {
    FuzzCheck(end - start <= 75, "no line is longer than 75 octets");
    std::string_view line(folded.data() + start, end - start);
    if (start > 0) {
      FuzzCheck(line.size() >= 1 && line[0] == ' ', "a continuation line starts with a blank");
      line.remove_prefix(1);
      FuzzCheck(!utf8 || line.empty() || !IsContinuation(static_cast<uint8_t>(line[0])),
                "a fold never splits a character");
    }
    back.append(line);
    start = end + 2;
  }
  FuzzCheck(start == folded.size(), "nothing after the last CRLF");
  FuzzCheck(back == unfolded, "the folded line unfolds to the line");
}

// RFC 4180 read of one field.
static bool ReadCsvField(std::string_view field, std::string* text) {
  if (field.empty() || field[0] != '"') {
    if (field.find_first_of(",\"\r\n") != std::string_view::npos) return false;
    *text = field;
    return true;
  }
  if (field.size() < 2 || field.back() != '"') return false;
  for (size_t at = 1; at + 1 < field.size(); ++at) {
    if (field[at] == '"') {
      if (field[at + 1] != '"' || at + 2 == field.size()) return false;
      ++at;
    }
    *text += field[at];
  }
  return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);

  std::string escaped = EscapeText(text);
  FuzzCheck(escaped.find_first_of("\r\n") == std::string::npos,
            "an escaped value holds no line break");
  std::string unescaped;
  FuzzCheck(Unescape(escaped, &unescaped) && unescaped == LineBreaksAsLf(text),
            "an escaped value unescapes to the text");

  std::string line = "NOTE:" + escaped;
  CheckFolded(line, FoldContentLine(line));

  std::string field;
  FuzzCheck(ReadCsvField(CsvField(text), &field) && field == text,
            "a CSV field reads back as the text");

  // The whole card: the first two thirds as names, the rest as the UID.
  std::string_view first = text.substr(0, size / 3);
  std::string_view last = text.substr(size / 3, size / 3);
  std::string card =
      WriteVCard(ContactFields{std::string(first), std::string(last), std::string(first),
                               static_cast<uint16_t>(size % 28 + 1), 2, 0},
                 text.substr(2 * (size / 3)), VCardVersion::k40);
  for (size_t at = card.find('\r'); at != std::string::npos; at = card.find('\r', at + 1))
    FuzzCheck(at + 1 < card.size() && card[at + 1] == '\n', "every CR in a card ends a line");
  std::string unfolded;
  for (size_t at = 0; at < card.size(); ++at) {
    if (card.compare(at, 3, "\r\n ") == 0)
      at += 2;
    else
      unfolded += card[at];
  }
  // Each line is the property it should be: no text can end the card or add one.
  const std::string_view names[] = {
      "BEGIN:VCARD", "VERSION:", "PRODID:", "UID:", "FN:", "N:", "NICKNAME:", "BDAY:", "END:VCARD"};
  size_t name = 0;
  size_t start = 0;
  for (size_t end; (end = unfolded.find("\r\n", start)) != std::string::npos;
       start = end + 2, ++name) {
    if (first.empty() && name == 6) ++name;  // no nickname
    FuzzCheck(
        name < std::size(names) && unfolded.compare(start, names[name].size(), names[name]) == 0,
        "every line of a card is its own property");
  }
  FuzzCheck(name == std::size(names) && start == unfolded.size(), "a card is whole");
  return 0;
}
