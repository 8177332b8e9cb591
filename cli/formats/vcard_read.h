// Reading vCard 2.1, 3.0 and 4.0: content lines as they came, and a person from them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/formats/contact.h"

struct VCardProperty {
  std::string group;  // "item1" of item1.BDAY; empty when there is none
  std::string name;   // upper-case
  std::vector<std::pair<std::string, std::string>> params;  // names upper-case, values as given
  // Unfolded and decoded (QUOTED-PRINTABLE taken off, CHARSET converted to UTF-8), still
  // escaped: SplitVCardValue unescapes.
  std::string value;
  size_t rawBegin = 0, rawEnd = 0;  // its physical (folded) lines in the text, line ends included

  // The first value of the parameter (name upper-case), or nullptr when it is not given.
  const std::string* Param(std::string_view paramName) const;
};

struct VCard {
  std::vector<VCardProperty> properties;  // BEGIN and END left out
  size_t rawBegin = 0, rawEnd = 0;        // from its BEGIN line to the end of its END line
  // Without its END:VCARD (or with an AGENT's card left without its own): it ends where
  // the next card begins (a BEGIN:VCARD that is not 2.1's nested AGENT card, right after
  // its AGENT line) or with the text; only its whole lines are read.
  bool cut = false;

  const VCardProperty* Find(std::string_view name) const;  // the first one named so
  size_t Count(std::string_view name) const;
};

// Every vCard of text: CRLF, LF or CR line ends, a UTF-8 byte-order mark, folded lines,
// quoted-printable soft line breaks, names and parameters in any case, blanks after
// BEGIN:VCARD and END:VCARD, 2.1's bare parameters (";HOME;QUOTED-PRINTABLE"). What cannot
// be read (a line outside a vCard, a vCard without its END, a line without a colon) is left
// out and told in problems, one line each, starting "line N: ".
std::vector<VCard> ReadVCards(std::string_view text, std::vector<std::string>* problems);

// The same, with the vCards without their END kept in order among the others, marked cut
// (and not told in problems): an import reports each contact the file holds.
std::vector<VCard> ReadVCardsAndCut(std::string_view text, std::vector<std::string>* problems);

// Whether text starts, after a byte-order mark and blank lines, with BEGIN:VCARD.
bool LooksLikeVCard(std::string_view text);

// One component of a structured value (N's family name, its given names) as the reader
// takes it: its list items unescaped, without blanks at either end, joined by single blanks.
std::string ComponentText(std::string_view escaped);

// A value split at the separators that are not escaped, each part still escaped.
std::vector<std::string_view> SplitEscapedValue(std::string_view value, char separator);

// A value split at the separators that are not escaped, each part unescaped (\n, \, \;
// and \\ as RFC 6350 has them).
std::vector<std::string> SplitVCardValue(std::string_view value, char separator);

// The person of a vCard: N gives the last and first names (the first name is the given
// name and any additional names), or else FN split at its last space; NICKNAME the first
// of its list, or else Android's nickname item (X-ANDROID-CUSTOM:vnd.android.cursor.item/
// nickname;NICK;...). Control characters in names are dropped (a tab or a line break as a
// blank between words), with the blanks at either end trimmed. N naming no one and FN equal to the nickname is a person known by the
// nickname alone, as the writer writes one. BDAY as ISO 8601 (ReadIsoBirthday) or with VALUE=date; X-APPLE-OMIT-YEAR
// means an unknown year; of several BDAYs, the first that is a date. Skipped with the
// reason: no BDAY, or none given as a date (as text or in no form of a date).
ContactReading ContactFromVCard(const VCard& card);

// What a reader should be told about a card with more than one BDAY: which one was taken
// (the first that is a date) and what the others say, one line; empty for a card with one
// or none, or with none that is a date.
std::string BirthdaysNote(const VCard& card);

// How many BDAY properties the vCard has (the first that is a date is the one read).
inline size_t BirthdayCount(const VCard& card) { return card.Count("BDAY"); }

// What a card stands for in the list. The texts are the card's own list texts (its
// kListTextsProperty, written by ListTextsLine) when it carries them validly and its
// names still say what those texts say (a phone that changes a name keeps our property as
// it was: the phone's spelling wins); otherwise they are the names converted as
// ListPersonFromContact converts them.
struct CardReading {
  ContactReading readable;           // as ContactFromVCard reads the card
  ListPerson person;                 // the list's texts, and the birthday when it is taken
  std::vector<std::string> changes;  // what the conversion could not keep; none when exact
  bool exact = false;                // the texts are the card's list texts
};
CardReading ListPersonFromVCard(const VCard& card);

// Whether a card read so gives back the person's texts, and says the person is someone:
// a card whose names are all empty is taken as a person only when it carries the texts.
bool ReadsBackAs(const CardReading& reading, const ListPerson& person);
