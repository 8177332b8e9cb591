// Finding people by a piece of a name, whatever its case and accents: "lodz" finds "Łódź",
// "ZOLC" finds "Żółć".
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "record/record.h"

// The list's ISO-8859-2 bytes folded for a search: ASCII letters in lower case, every
// letter of the set as its bare letter in lower case (Ł and ł as "l", Ż as "z", Đ as "d",
// ß as "ss"), a no-break space as a blank, every other byte as it is.
std::string FoldForSearch(std::span<const uint8_t> latin2);

// What a search for typed UTF-8 text looks for: the text as the list's bytes (letters the
// set lacks as their nearest, "Å" as "A"), folded. Empty for an empty text.
std::string SearchKey(std::string_view utf8);

// Whether the first name, the last name or the nickname holds key (SearchKey's) somewhere.
bool NameHolds(const BirthdayRecord& record, std::string_view key);
