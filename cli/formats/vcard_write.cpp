// Writing vCards: folding, escaping, and the person's properties.
#include "cli/formats/vcard_write.h"

#include <vector>

#include "cli/formats/vcard_read.h"
#include "cli/text/text_word.h"

static constexpr size_t kLineOctets = 75;  // the longest line, CRLF not counted

static bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::string FoldContentLine(std::string_view unfolded) {
  std::string folded;
  folded.reserve(unfolded.size() + unfolded.size() / 64 * 3 + 2);
  size_t room = kLineOctets;
  while (unfolded.size() > room) {
    size_t cut = room;
    // Back to the start of a character; a run of stray continuation bytes longer than a
    // character may be cut anywhere, so invalid input still ends.
    while (cut > room - 3 && IsContinuationByte(unfolded[cut])) --cut;
    if (IsContinuationByte(unfolded[cut])) cut = room;
    folded.append(unfolded.substr(0, cut));
    folded += "\r\n ";
    unfolded.remove_prefix(cut);
    room = kLineOctets - 1;  // the leading blank counts
  }
  folded.append(unfolded);
  folded += "\r\n";
  return folded;
}

std::string EscapeText(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size() + 8);
  for (size_t at = 0; at < text.size(); ++at) {
    char c = text[at];
    switch (c) {
      case '\\': escaped += "\\\\"; break;
      case ',': escaped += "\\,"; break;
      case ';': escaped += "\\;"; break;
      case '\r':
        if (at + 1 < text.size() && text[at + 1] == '\n') ++at;
        escaped += "\\n";
        break;
      case '\n': escaped += "\\n"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

static std::string FormattedName(const ContactFields& person) {
  if (person.firstName.empty()) return person.lastName.empty() ? person.nickname : person.lastName;
  if (person.lastName.empty()) return person.firstName;
  return person.firstName + " " + person.lastName;
}

PersonLines PersonContentLines(const ContactFields& person, VCardVersion version) {
  PersonLines lines;
  lines.fn = FoldContentLine("FN:" + EscapeText(FormattedName(person)));
  lines.n = FoldContentLine("N:" + EscapeText(person.lastName) + ";" +
                            EscapeText(person.firstName) + ";;;");
  if (!person.nickname.empty())
    lines.nickname = FoldContentLine("NICKNAME:" + EscapeText(person.nickname));
  if (HasKnownYear(person) || version == VCardVersion::k40) {
    lines.bday = FoldContentLine("BDAY:" + BirthdayText(person, ""));
  } else {
    // 3.0 has no date without a year: the placeholder leap year 1604 and the parameter
    // that says it is one, as phones write it.
    ContactFields placeholder = person;
    placeholder.year = 1604;
    lines.bday = FoldContentLine("BDAY;X-APPLE-OMIT-YEAR=1604:" + BirthdayText(placeholder, "-"));
  }
  return lines;
}

// The card up to its END line.
static std::string CardWithoutEnd(const ContactFields& person, std::string_view uid,
                                  VCardVersion version) {
  std::string cleanUid;
  for (char c : uid)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) cleanUid += c;
  PersonLines lines = PersonContentLines(person, version);
  std::string card = "BEGIN:VCARD\r\n";
  card += version == VCardVersion::k40 ? "VERSION:4.0\r\n" : "VERSION:3.0\r\n";
  card += FoldContentLine("PRODID:" + std::string(kProductId));
  card += FoldContentLine("UID:" + cleanUid);
  card += lines.fn + lines.n + lines.nickname + lines.bday;
  return card;
}

static constexpr std::string_view kEndLine = "END:VCARD\r\n";

std::string WriteVCard(const ContactFields& person, std::string_view uid, VCardVersion version) {
  return CardWithoutEnd(person, uid, version) + std::string(kEndLine);
}

std::string ListTextsValue(const ListPerson& person) {
  std::string value;
  AppendTextWord(&value, person.firstName, "\\,;");
  value += ' ';
  AppendTextWord(&value, person.lastName, "\\,;");
  value += ' ';
  AppendTextWord(&value, person.nickname, "\\,;");
  return value;
}

std::string ListTextsLine(const ListPerson& person) {
  return FoldContentLine(std::string(kListTextsProperty) + ":" + ListTextsValue(person));
}

std::string WriteVCard(const ListPerson& person, std::string_view uid, VCardVersion version) {
  // Mended: blanks at a name's ends, a control byte and a nameless person came back otherwise from a card.
  std::string card =
      CardWithoutEnd(ContactFromListPerson(person), uid, version) + std::string(kEndLine);
  std::vector<std::string> problems;
  std::vector<VCard> cards = ReadVCards(card, &problems);
  if (cards.size() == 1 && ReadsBackAs(ListPersonFromVCard(cards[0]), person)) return card;
  card.resize(card.size() - kEndLine.size());
  return card + ListTextsLine(person) + std::string(kEndLine);
}
