// Changing a card that the folder already holds: only the lines that say who the person is
// and when they were born (and REV) change; every other line, parameter and group, and the
// bytes between them, stay as they were.
#pragma once

#include <string>
#include <string_view>

#include "cli/formats/contact.h"
#include "cli/formats/vcard_read.h"

// Whether the card holds anything beyond what the sync itself writes (VERSION, UID,
// PRODID, REV, FN, N, NICKNAME, BDAY, the list's texts): a phone number, an e-mail, a
// photo, a note.
bool HoldsMoreThanABirthday(const VCard& card);

// text with card (read from it) changed from the fields was to now: FN when a name
// changed; in N only the components of the names that changed (the additional names that
// are still in the first name, the prefix and the suffix stay as the card had them);
// NICKNAME when the nickname did (added or taken out as needed), BDAY when the date did,
// in the card's own version; REV set to rev (YYYYMMDDTHHMMSSZ). The list's texts are
// taken out when a name changed. New lines keep the group of the line they replace and
// the card's line ends.
std::string RewriteCard(std::string_view text, const VCard& card, const ContactFields& was,
                        const ContactFields& now, std::string_view rev);

// The same between two persons of the list: was as the card stands for it
// (ListPersonFromVCard), now as the list holds it; the names are written in UTF-8 as
// above, and the card then reads back as exactly now's texts: the list's texts are added,
// changed or taken out as needed, and where the card's own spelling of an unchanged name
// cannot go with them, every name is written from now.
std::string RewriteCard(std::string_view text, const VCard& card, const ListPerson& was,
                        const ListPerson& now, std::string_view rev);

// text with every BDAY line of card taken out and REV set to rev.
std::string WithoutBirthday(std::string_view text, const VCard& card, std::string_view rev);

// The time now as REV gives it, in UTC.
std::string RevisionNow();
