// Text between the list's ISO-8859-2 bytes and the UTF-8 that the terminal and files use.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "record/short_text.h"

// The list's bytes as UTF-8 (the table is made with iconv once). Bytes below 0x20, 0x7F
// and 0x80 to 0x9F become U+FFFD: a name must never drive a terminal or a file format.
std::string Latin2ToUtf8(std::span<const uint8_t> bytes);
std::string Latin2ToUtf8(const ShortText& text);

// Any text (a path, an argument, a message) made safe for one line on a terminal: invalid
// UTF-8, control characters (C0, DEL, C1) and line breaks become U+FFFD.
std::string PrintableUtf8(std::string_view text);
