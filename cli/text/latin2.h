// Text between the list's ISO-8859-2 bytes and the UTF-8 that the terminal and files use.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "fileio/printable_utf8.h"
#include "record/short_text.h"

// The list's bytes as UTF-8, through the program's own ISO-8859-2 table (nothing is loaded
// at run time, so this never fails). Bytes below 0x20, 0x7F and 0x80 to 0x9F become U+FFFD:
// a name must never drive a terminal or a file format.
std::string Latin2ToUtf8(std::span<const uint8_t> bytes);
std::string Latin2ToUtf8(const ShortText& text);
// The same written at out, which has room for three bytes a byte; returns the end.
char* Latin2ToUtf8(std::span<const uint8_t> bytes, char* out);
// The same as the inside of a JSON string: quotes and backslashes escaped as well.
char* Latin2ToJsonText(std::span<const uint8_t> bytes, char* out);

// PrintableUtf8, which makes any text safe for one line, is the shared one.

// UTF-8 as the list's ISO-8859-2 bytes, for one text of a record. A letter that ISO-8859-2
// lacks is written as the nearest it has (transliterated: "Åsa" becomes "Asa", "Œ" "OE",
// "ș" "ş"); other characters it lacks and invalid UTF-8 become "?", control characters a
// blank. The letters of the set come from the same table as Latin2ToUtf8's, so a text
// without control bytes, read out and written back, keeps its bytes. The text is cut at
// 255 bytes, never inside a transliteration.
struct Latin2Text {
  std::string bytes;
  bool transliterated = false;  // something was written otherwise than it came
  bool cut = false;             // the text was longer than 255 bytes
};
Latin2Text Utf8ToLatin2(std::string_view utf8);

// ASCII letters in upper case, other bytes as they are; and a comparison that ignores the
// case of ASCII letters.
std::string AsciiUpper(std::string_view text);
bool SameIgnoringCase(std::string_view a, std::string_view b);
// text without the blanks and tabs at either end.
std::string TrimBlanks(std::string_view text);

// bytes in the named character set converted to UTF-8, every character as it is (controls
// too): ISO-8859-2 by its names through the program's own table, other sets with iconv.
// Only names made of letters, digits and "-_.:" are asked for, so an outside file's name
// cannot reach iconv's options ("//") or a path. False, with utf8 unchanged, when the set is
// unknown or the bytes are not in it: never a replacement character in their place.
bool CharsetToUtf8(std::string_view charset, std::string_view bytes, std::string* utf8);
