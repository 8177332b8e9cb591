// Writing contacts as CSV (RFC 4180): the columns that contact imports read, in UTF-8.
#pragma once

#include <string>
#include <string_view>

#include "cli/formats/contact.h"

// "First Name,Last Name,Nickname,Birthday" and CRLF.
std::string CsvHeader();

// One field: in double quotes, with its quotes doubled, when it holds a comma, a quote,
// CR or LF; as it is otherwise.
std::string CsvField(std::string_view text);

// The person's row with its CRLF; the birthday as YYYY-MM-DD, or --MM-DD.
std::string CsvRow(const ContactFields& person);
