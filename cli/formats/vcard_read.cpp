// Reading vCards: physical lines joined into content lines, each parsed by a small
// state machine, the values decoded; then the person that a phone's contact means.
#include "cli/formats/vcard_read.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>

#include "cli/formats/vcard_write.h"
#include "cli/text/latin2.h"
#include "cli/text/text_word.h"
#include "cli/text/translate.h"
#include "record/hex_digits.h"

static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

const std::string* VCardProperty::Param(std::string_view paramName) const {
  for (const auto& param : params)
    if (param.first == paramName) return &param.second;
  return nullptr;
}

const VCardProperty* VCard::Find(std::string_view name) const {
  for (const VCardProperty& property : properties)
    if (property.name == name) return &property;
  return nullptr;
}

size_t VCard::Count(std::string_view name) const {
  size_t count = 0;
  for (const VCardProperty& property : properties) count += property.name == name;
  return count;
}

namespace {

// The header of a content line (group, name, parameters up to the colon), one character
// at a time.
enum State : uint8_t { kName, kParamName, kParamValue, kQuoted, kValue, kStates };
enum Class : uint8_t { kSemicolon, kColon, kEquals, kQuote, kOther, kClasses };
enum Action : uint8_t {
  kToName,    // the character belongs to the group and name
  kNewParam,  // a parameter starts
  kToParamName,
  kToParamValue,
  kEqualsSign,  // the parameter has a value
  kNothing,
};
struct Step {
  State next;
  Action action;
};
static constexpr Step kHeaderSteps[kStates][kClasses] = {
    //               ;                         :                    =                          "                       other
    /* kName */ {{kParamName, kNewParam},
                 {kValue, kNothing},
                 {kName, kToName},
                 {kName, kToName},
                 {kName, kToName}},
    /* kParamName */
    {{kParamName, kNewParam},
     {kValue, kNothing},
     {kParamValue, kEqualsSign},
     {kParamName, kToParamName},
     {kParamName, kToParamName}},
    /* kParamValue */
    {{kParamName, kNewParam},
     {kValue, kNothing},
     {kParamValue, kToParamValue},
     {kQuoted, kNothing},
     {kParamValue, kToParamValue}},
    /* kQuoted */
    {{kQuoted, kToParamValue},
     {kQuoted, kToParamValue},
     {kQuoted, kToParamValue},
     {kParamValue, kNothing},
     {kQuoted, kToParamValue}},
    /* kValue */
    {{kValue, kNothing},
     {kValue, kNothing},
     {kValue, kNothing},
     {kValue, kNothing},
     {kValue, kNothing}},
};

Class ClassOf(char c) {
  switch (c) {
    case ';': return kSemicolon;
    case ':': return kColon;
    case '=': return kEquals;
    case '"': return kQuote;
    default: return kOther;
  }
}

// 2.1 writes some parameters bare: ";QUOTED-PRINTABLE" is an encoding, ";HOME" a type.
constexpr std::string_view kBareEncodings[] = {"QUOTED-PRINTABLE", "BASE64", "B", "8BIT", "7BIT"};

struct Param {
  std::string name, value;
  bool hasValue = false;
};

// Where the header of a logical line ends (its first colon outside quotes), or npos.
size_t HeaderEnd(std::string_view line) {
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"')
      quoted = !quoted;
    else if (line[i] == ':' && !quoted)
      return i;
  }
  return std::string_view::npos;
}

bool IsQuotedPrintable(std::string_view line) {
  std::string header = AsciiUpper(line.substr(0, HeaderEnd(line)));
  return header.find("QUOTED-PRINTABLE") != std::string::npos;
}

std::string DecodeQuotedPrintable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    int high = text[i] == '=' && i + 2 < text.size() ? HexDigitValue(text[i + 1]) : -1;
    int low = high >= 0 ? HexDigitValue(text[i + 2]) : -1;
    if (low >= 0) {
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      out += text[i];  // a lone "=" stays as it is
    }
  }
  return out;
}

// Parses one logical line into property; false when it has no colon.
bool ParseContentLine(std::string_view line, VCardProperty* property, std::string* problem) {
  std::string name;
  std::vector<Param> params;
  State state = kName;
  size_t at = 0;
  for (; at < line.size() && state != kValue; ++at) {
    Step step = kHeaderSteps[state][ClassOf(line[at])];
    switch (step.action) {
      case kToName: name += line[at]; break;
      case kNewParam: params.emplace_back(); break;
      case kToParamName: params.back().name += line[at]; break;
      case kToParamValue: params.back().value += line[at]; break;
      case kEqualsSign: params.back().hasValue = true; break;
      case kNothing: break;
    }
    state = step.next;
  }
  if (state != kValue) {
    *problem = _("no colon: not a content line");
    return false;
  }
  size_t dot = name.rfind('.');
  if (dot != std::string::npos) {
    property->group = name.substr(0, dot);
    name.erase(0, dot + 1);
  }
  property->name = AsciiUpper(name);
  for (Param& param : params) {
    std::string paramName = AsciiUpper(param.name);
    if (!param.hasValue) {
      bool encoding = false;
      for (std::string_view bare : kBareEncodings) encoding = encoding || paramName == bare;
      property->params.emplace_back(encoding ? "ENCODING" : "TYPE", param.name);
    } else {
      property->params.emplace_back(std::move(paramName), std::move(param.value));
    }
  }
  std::string value(line.substr(at));
  const std::string* encoding = property->Param("ENCODING");
  if (encoding != nullptr && SameIgnoringCase(*encoding, "QUOTED-PRINTABLE"))
    value = DecodeQuotedPrintable(value);
  const std::string* charset = property->Param("CHARSET");
  bool binary = encoding != nullptr &&
                (SameIgnoringCase(*encoding, "B") || SameIgnoringCase(*encoding, "BASE64"));
  if (charset != nullptr && !binary && !SameIgnoringCase(*charset, "UTF-8")) {
    std::string utf8;
    if (CharsetToUtf8(*charset, value, &utf8))
      value = std::move(utf8);
    else
      *problem = Printf(_("the character set %s is unknown or does not fit the value"),
                        PrintableUtf8(*charset).c_str());
  }
  property->value = std::move(value);
  return true;
}

// The physical lines of the text, one at a time.
struct Lines {
  std::string_view text;
  size_t at = 0;
  size_t number = 0;  // of the line last taken, from 1

  bool Done() const { return at >= text.size(); }
  // The next line without its line end (LF, CRLF or a lone CR); its line end is passed.
  std::string_view Take() {
    size_t end = std::min(text.find_first_of("\r\n", at), text.size());
    std::string_view line = text.substr(at, end - at);
    at = end + (end == text.size() ? 0 : text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    ++number;
    return line;
  }
  // Whether the line last taken ended with a line end, not with the text.
  bool Ended() const { return at > 0 && (text[at - 1] == '\n' || text[at - 1] == '\r'); }
  bool NextIsFolded() const { return !Done() && (text[at] == ' ' || text[at] == '\t'); }
};

// A problem as the reader tells it: "line N: " (its mark, which the contact stream
// parses: never translated) and what is wrong, in the user's language.
std::string Numbered(size_t line, const std::string& what) {
  return "line " + std::to_string(line) + ": " + what;
}

}  // namespace

bool LooksLikeVCard(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return false;
  return SameIgnoringCase(text.substr(first, 11), "BEGIN:VCARD");
}

// Every vCard of text; those without their END:VCARD kept as cut when keepCut, else left
// out and told in problems.
static std::vector<VCard> ReadCards(std::string_view text, std::vector<std::string>* problems,
                                    bool keepCut) {
  std::vector<VCard> cards;
  Lines lines{text};
  if (text.starts_with(kByteOrderMark)) lines.at = kByteOrderMark.size();
  bool inCard = false;
  bool nestable = true;     // the card is 2.1 (or says no version), where AGENT may hold a card
  bool afterAgent = false;  // the card's last line was an AGENT
  size_t nested = 0;        // BEGIN:VCARD lines inside the card (2.1's AGENT), left out
  size_t cardLine = 0;
  auto cutHere = [&](size_t end) {
    cards.back().rawEnd = end;
    cards.back().cut = true;
    if (keepCut) return;
    problems->push_back(Numbered(cardLine, _("a vCard without its END:VCARD: left out")));
    cards.pop_back();
  };
  while (!lines.Done()) {
    size_t begin = lines.at;
    std::string logical(lines.Take());
    size_t firstLine = lines.number;
    for (;;) {
      if (!lines.Done() && logical.ends_with('=') && IsQuotedPrintable(logical)) {
        logical.pop_back();  // a soft line break
        logical += lines.Take();
      } else if (lines.NextIsFolded()) {
        logical += lines.Take().substr(1);
      } else {
        break;
      }
    }
    if (logical.find_first_not_of(" \t") == std::string::npos) continue;
    VCardProperty property;
    std::string problem;
    if (!ParseContentLine(logical, &property, &problem)) {
      problems->push_back(Numbered(firstLine, inCard ? problem : _("outside a vCard: left out")));
      continue;
    }
    property.rawBegin = begin;
    property.rawEnd = lines.at;
    // Mended: "END:VCARD " with a blank after it was not taken as the card's end.
    bool vcardValue = SameIgnoringCase(TrimBlanks(property.value), "VCARD");
    bool begins = property.name == "BEGIN" && vcardValue;
    // Mended: a card without its END swallowed every card after it.
    // A BEGIN:VCARD inside a card is its AGENT's card only in 2.1, right after the AGENT;
    // any other ends the card, and an AGENT's card left without its END with it.
    // Mended: an AGENT's card without its END swallowed every card after it.
    if (inCard && begins && !(nestable && afterAgent)) {
      cutHere(begin);
      inCard = false;
    }
    if (!inCard) {
      if (begins) {
        inCard = true;
        nestable = true;
        nested = 0;
        cards.emplace_back();
        cards.back().rawBegin = begin;
        cardLine = firstLine;
      } else {
        problems->push_back(Numbered(firstLine, _("outside a vCard: left out")));
      }
      continue;
    }
    if (!problem.empty()) problems->push_back(Numbered(firstLine, problem));
    afterAgent = property.name == "AGENT";
    if (begins) {
      ++nested;
    } else if (property.name == "END" && vcardValue) {
      if (nested > 0) {
        --nested;
      } else {
        cards.back().rawEnd = lines.at;
        inCard = false;
      }
    } else if (nested == 0 && lines.Ended()) {  // a cut card's last line may be cut short too
      if (property.name == "VERSION") {
        std::string version = TrimBlanks(property.value);
        nestable = version != "3.0" && version != "4.0";
      }
      cards.back().properties.push_back(std::move(property));
    }
  }
  if (inCard) cutHere(text.size());
  return cards;
}

std::vector<VCard> ReadVCards(std::string_view text, std::vector<std::string>* problems) {
  return ReadCards(text, problems, false);
}

std::vector<VCard> ReadVCardsAndCut(std::string_view text, std::vector<std::string>* problems) {
  return ReadCards(text, problems, true);
}

std::vector<std::string_view> SplitEscapedValue(std::string_view value, char separator) {
  std::vector<std::string_view> parts;
  size_t begin = 0;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\') {
      ++i;
    } else if (value[i] == separator) {
      parts.push_back(value.substr(begin, i - begin));
      begin = i + 1;
    }
  }
  parts.push_back(value.substr(begin));
  return parts;
}

static std::string Unescaped(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    char next = text[++i];
    if (next == 'n' || next == 'N')
      out += '\n';
    else if (next == ',' || next == ';' || next == '\\')
      out += next;
    else
      out += {'\\', next};  // no escape: both stay
  }
  return out;
}

std::vector<std::string> SplitVCardValue(std::string_view value, char separator) {
  std::vector<std::string> parts;
  for (std::string_view part : SplitEscapedValue(value, separator))
    parts.push_back(Unescaped(part));
  return parts;
}

// The non-empty parts joined by single blanks.
static std::string Joined(const std::vector<std::string>& parts) {
  std::string joined;
  for (const std::string& part : parts) {
    std::string trimmed = NameWithoutControls(part);
    if (trimmed.empty()) continue;
    if (!joined.empty()) joined += ' ';
    joined += trimmed;
  }
  return joined;
}

std::string ComponentText(std::string_view escaped) {
  return Joined(SplitVCardValue(escaped, ','));
}

// The names: N's family name and its given and additional names; FN split at its last
// blank when N is missing or names no one, unless FN is the nickname.
static void ReadNames(const VCard& card, ContactFields* contact) {
  if (const VCardProperty* nickname = card.Find("NICKNAME")) {
    for (const std::string& part : SplitVCardValue(nickname->value, ',')) {
      contact->nickname = NameWithoutControls(part);
      if (!contact->nickname.empty()) break;
    }
  }
  // Mended: Android's 2.1 export keeps nicknames in its own items, and they were dropped.
  for (const VCardProperty& property : card.properties) {
    if (!contact->nickname.empty()) break;
    if (property.name != "X-ANDROID-CUSTOM") continue;
    std::vector<std::string> parts = SplitVCardValue(property.value, ';');
    if (parts.size() >= 2 &&
        SameIgnoringCase(TrimBlanks(parts[0]), "vnd.android.cursor.item/nickname"))
      contact->nickname = NameWithoutControls(parts[1]);
  }
  if (const VCardProperty* n = card.Find("N")) {
    std::vector<std::string_view> parts = SplitEscapedValue(n->value, ';');
    parts.resize(3);
    contact->lastName = ComponentText(parts[0]);
    contact->firstName = Joined({ComponentText(parts[1]), ComponentText(parts[2])});
  }
  if (contact->firstName.empty() && contact->lastName.empty()) {
    if (const VCardProperty* fn = card.Find("FN")) {
      std::string full = ComponentText(fn->value);
      // Mended: a person known by the nickname alone came back with it as the first name too.
      if (full != contact->nickname) SplitFullName(full, contact);
    }
  }
}

// The birthday of one BDAY into contact; the reason when it gives none.
static std::string ReadBirthday(const VCardProperty& bday, ContactFields* contact) {
  std::string value = TrimBlanks(bday.value);
  const std::string* type = bday.Param("VALUE");
  if (type != nullptr && SameIgnoringCase(*type, "text"))
    return Printf(_("the birthday is text, not a date: \"%s\""), PrintableUtf8(value).c_str());
  if (!ReadIsoBirthday(value, contact))
    return Printf(_("the birthday is not a date: \"%s\""), PrintableUtf8(value).c_str());
  if (bday.Param("X-APPLE-OMIT-YEAR") != nullptr) contact->year = 0;
  return {};
}

// The card's BDAYs, in order.
static std::vector<const VCardProperty*> Birthdays(const VCard& card) {
  std::vector<const VCardProperty*> found;
  for (const VCardProperty& property : card.properties)
    if (property.name == "BDAY") found.push_back(&property);
  return found;
}

// Which of them is taken: the first that is a date; none when none is.
static std::optional<size_t> TakenBirthday(const std::vector<const VCardProperty*>& birthdays) {
  for (size_t i = 0; i < birthdays.size(); ++i) {
    ContactFields scratch;
    if (ReadBirthday(*birthdays[i], &scratch).empty()) return i;
  }
  return std::nullopt;
}

// Their values but the one numbered skip, each quoted, joined by joint.
static std::string Values(const std::vector<const VCardProperty*>& birthdays,
                          std::optional<size_t> skip, std::string_view joint) {
  std::string text;
  for (size_t i = 0; i < birthdays.size(); ++i) {
    if (i == skip) continue;
    if (!text.empty()) text += joint;
    text += "\"" + PrintableUtf8(TrimBlanks(birthdays[i]->value)) + "\"";
  }
  return text;
}

// Mended: a card whose first BDAY was no date was skipped, though a later one was a date.
ContactReading ContactFromVCard(const VCard& card) {
  ContactReading reading;
  ReadNames(card, &reading.contact);
  std::vector<const VCardProperty*> birthdays = Birthdays(card);
  std::optional<size_t> taken = TakenBirthday(birthdays);
  if (birthdays.empty())
    reading.skipReason = _("no birthday");
  else if (taken || birthdays.size() == 1)
    reading.skipReason = ReadBirthday(*birthdays[taken.value_or(0)], &reading.contact);
  else
    reading.skipReason =
        Printf(ngettext("none of its %zu birthdays (BDAY) is a date: %s",
                        "none of its %zu birthdays (BDAY) is a date: %s", birthdays.size()),
               birthdays.size(), Values(birthdays, std::nullopt, ", ").c_str());
  return reading;
}

std::string BirthdaysNote(const VCard& card) {
  std::vector<const VCardProperty*> birthdays = Birthdays(card);
  std::optional<size_t> taken = TakenBirthday(birthdays);
  if (birthdays.size() < 2 || !taken) return {};
  // TRANSLATORS: joins the birthdays that were not taken, after "not".
  std::string others = Values(birthdays, taken, _(" or "));
  if (*taken == 0)
    return Printf(ngettext("%zu birthdays (BDAY): the first one taken, not %s",
                           "%zu birthdays (BDAY): the first one taken, not %s", birthdays.size()),
                  birthdays.size(), others.c_str());
  std::string first = PrintableUtf8(TrimBlanks(birthdays[*taken]->value));
  return Printf(ngettext("%zu birthdays (BDAY): the first that is a date taken, \"%s\", not %s",
                         "%zu birthdays (BDAY): the first that is a date taken, \"%s\", not %s",
                         birthdays.size()),
                birthdays.size(), first.c_str(), others.c_str());
}

// The list's texts of the card's property, when it has one that holds three valid words.
static bool ReadListTexts(const VCard& card, ListPerson* person) {
  const VCardProperty* property = card.Find(kListTextsProperty);
  if (property == nullptr) return false;
  std::vector<std::string_view> words = SplitAtBlanks(property->value);
  std::string* texts[] = {&person->firstName, &person->lastName, &person->nickname};
  if (words.size() != std::size(texts)) return false;
  for (size_t i = 0; i < words.size(); ++i)
    if (words[i].empty() || !ReadTextWord(words[i], texts[i]) || texts[i]->size() > kShortTextMax)
      return false;
  return true;
}

// The list's texts that the names of a new card for person give back, read without our
// property: what a card's names must still say for that property to hold.
static ListPerson NamesReadBack(const ListPerson& person) {
  PersonLines lines = PersonContentLines(ContactFromListPerson(person), VCardVersion::k40);
  std::vector<std::string> ignored;
  std::vector<VCard> cards = ReadVCards(
      "BEGIN:VCARD\r\n" + lines.fn + lines.n + lines.nickname + "END:VCARD\r\n", &ignored);
  ContactFields names;
  if (cards.size() == 1) ReadNames(cards[0], &names);
  return ListPersonFromContact(names).person;
}

CardReading ListPersonFromVCard(const VCard& card) {
  CardReading reading;
  reading.readable = ContactFromVCard(card);
  ListConversion plain = ListPersonFromContact(reading.readable.contact);
  reading.person = std::move(plain.person);
  reading.changes = std::move(plain.changes);
  ListPerson carried;
  if (ReadListTexts(card, &carried) && SameTexts(NamesReadBack(carried), reading.person)) {
    reading.person.firstName = std::move(carried.firstName);
    reading.person.lastName = std::move(carried.lastName);
    reading.person.nickname = std::move(carried.nickname);
    reading.changes.clear();
    reading.exact = true;
  }
  return reading;
}

bool ReadsBackAs(const CardReading& reading, const ListPerson& person) {
  return SameTexts(reading.person, person) && (reading.exact || !HasNoName(person));
}
