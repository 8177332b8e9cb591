// Writing vCards (RFC 6350 for 4.0, RFC 2426 for 3.0): whole cards for the export, and
// the single content lines that the address-book sync puts into cards it already has.
#pragma once

#include <string>
#include <string_view>

#include "cli/formats/contact.h"

enum class VCardVersion { k30, k40 };

// One content line folded as the RFCs ask: at most 75 octets a line, continuation lines
// starting with a blank, a UTF-8 character never split; each line ends in CRLF.
std::string FoldContentLine(std::string_view unfolded);

// A text value escaped: backslash, comma, semicolon and a line break (CRLF, CR or LF)
// become \\, \, \; and \n.
std::string EscapeText(std::string_view text);

// The lines that say who the person is and when they were born, each folded, with its
// CRLF. nickname is empty when the person has none. FN is the first and last name (the
// nickname when both are empty); N is last;first. BDAY is YYYYMMDD, or for an unknown year
// --MMDD in 4.0 and BDAY;X-APPLE-OMIT-YEAR=1604:1604-MM-DD in 3.0.
struct PersonLines {
  std::string fn;
  std::string n;
  std::string nickname;
  std::string bday;
};
PersonLines PersonContentLines(const ContactFields& person, VCardVersion version);

// A whole card: BEGIN, VERSION, PRODID, UID, the person's lines, END. The uid is written
// as given, less any control character, so it stays one property.
std::string WriteVCard(const ContactFields& person, std::string_view uid, VCardVersion version);

// The property in which a card carries the list's own texts where its names cannot say
// them exactly: three words (AppendTextWord, with "\\", "," and ";" coded as well, so that
// no program that escapes text values changes it), the first name, the last name and the
// nickname, each at most 255 bytes.
constexpr std::string_view kListTextsProperty = "X-SOLBERIANTUS-TEXTS";

// That property's value for the person's texts, and the whole line, folded, with its CRLF.
std::string ListTextsValue(const ListPerson& person);
std::string ListTextsLine(const ListPerson& person);

// A whole card for a person of the list: the card WriteVCard writes for the texts in
// UTF-8, with ListTextsLine before END when its names do not read back as the exact texts
// (blanks at either end, a control byte, a person known by no name at all).
std::string WriteVCard(const ListPerson& person, std::string_view uid, VCardVersion version);
