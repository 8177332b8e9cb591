// A person between the outside formats and the list's records.
#include "cli/formats/contact.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "calendar/calendar.h"
#include "cli/text/latin2.h"
#include "cli/text/translate.h"

static std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

static std::string Text(const ShortText& text) {
  return std::string(reinterpret_cast<const char*>(text.chars), text.length);
}

ListPerson ListPersonFromRecord(const BirthdayRecord& record) {
  return ListPerson{Text(record.firstName), Text(record.lastName),
                    Text(record.nickname),  record.day,
                    record.month,           record.year};
}

static ShortText ShortTextOf(const std::string& text) {
  ShortText out{};
  out.length = static_cast<uint8_t>(std::min<size_t>(text.size(), kShortTextMax));
  std::memcpy(out.chars, text.data(), out.length);
  return out;
}

BirthdayRecord RecordFromListPerson(const ListPerson& person) {
  return BirthdayRecord{ShortTextOf(person.firstName),
                        ShortTextOf(person.lastName),
                        ShortTextOf(person.nickname),
                        person.day,
                        person.month,
                        person.year};
}

ContactFields ContactFromListPerson(const ListPerson& person) {
  return ContactFields{Latin2ToUtf8(Bytes(person.firstName)),
                       Latin2ToUtf8(Bytes(person.lastName)),
                       Latin2ToUtf8(Bytes(person.nickname)),
                       person.day,
                       person.month,
                       person.year};
}

ContactFields ContactFromRecord(const BirthdayRecord& record) {
  return ContactFromListPerson(ListPersonFromRecord(record));
}

// number as exactly width decimal digits, with leading zeros.
static std::string Digits(unsigned number, int width) {
  std::string text(static_cast<size_t>(width), '0');
  for (int at = width - 1; at >= 0; --at, number /= 10)
    text[static_cast<size_t>(at)] = static_cast<char>('0' + number % 10);
  return text;
}

std::string BirthdayText(const ContactFields& person, std::string_view separator) {
  std::string text = HasKnownYear(person) ? Digits(person.year, 4) + std::string(separator) : "--";
  return text + Digits(person.month, 2) + std::string(separator) + Digits(person.day, 2);
}

// The birthday forms: Y, M and D stand for digits of the year, month and day.
static constexpr std::string_view kIsoForms[] = {"YYYYMMDD", "YYYY-MM-DD", "--MMDD", "--MM-DD"};

// The date of text when it has the form, digit for digit.
static bool MatchForm(std::string_view form, std::string_view text, int* year, int* month,
                      int* day) {
  if (text.size() != form.size()) return false;
  *year = *month = *day = 0;
  for (size_t i = 0; i < form.size(); ++i) {
    int* field = form[i] == 'Y' ? year : form[i] == 'M' ? month : form[i] == 'D' ? day : nullptr;
    if (field == nullptr) {
      if (text[i] != form[i]) return false;
    } else {
      if (text[i] < '0' || text[i] > '9') return false;
      *field = *field * 10 + (text[i] - '0');
    }
  }
  return true;
}

bool IsRealBirthday(uint16_t day, uint16_t month, uint16_t year) {
  return year <= 9999 && DateExists(day, month, 0);  // of a year not known: 29 February is real
}

bool SetRealBirthday(int day, int month, int year, ContactFields* contact) {
  if (day < 1 || day > 31 || month < 1 || month > 12 || year < 0 || year > 9999) return false;
  auto d = static_cast<uint16_t>(day), m = static_cast<uint16_t>(month),
       y = static_cast<uint16_t>(year);
  if (!IsRealBirthday(d, m, y)) return false;
  contact->day = d;
  contact->month = m;
  contact->year = y;
  return true;
}

bool ReadIsoBirthday(std::string_view text, ContactFields* contact) {
  std::string_view date = text.substr(0, text.find_first_of("Tt "));  // the time part is left out
  for (std::string_view form : kIsoForms) {
    int year, month, day;
    if (!MatchForm(form, date, &year, &month, &day)) continue;
    if (year == 1604) year = 0;  // the placeholder that phones write for an unknown year
    return SetRealBirthday(day, month, year, contact);
  }
  return false;
}

// Whether the UTF-8 text has a control character at at (C0, DEL or C1), and its length.
static size_t ControlAt(std::string_view text, size_t at) {
  auto byte = static_cast<unsigned char>(text[at]);
  if (byte < 0x20 || byte == 0x7F) return 1;
  if (byte == 0xC2 && at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) >= 0x80 &&
      static_cast<unsigned char>(text[at + 1]) <= 0x9F)
    return 2;
  return 0;
}

// Mended: control characters in names of vCards and CSV became blanks left at their ends.
std::string NameWithoutControls(std::string_view text) {
  std::string out;
  for (size_t at = 0; at < text.size();) {
    size_t length = ControlAt(text, at);
    if (length == 0) {
      out += text[at++];
      continue;
    }
    if (text[at] == '\t' || text[at] == '\n' || text[at] == '\r' || text[at] == '\v' ||
        text[at] == '\f')
      if (!out.empty() && out.back() != ' ') out += ' ';
    at += length;
  }
  return TrimBlanks(out);
}

void SplitFullName(std::string_view full, ContactFields* contact) {
  std::string name = TrimBlanks(full);
  size_t blank = name.rfind(' ');
  if (blank == std::string::npos) {
    contact->firstName = name;
    contact->lastName.clear();
    return;
  }
  contact->firstName = TrimBlanks(std::string_view(name).substr(0, blank));
  contact->lastName = name.substr(blank + 1);
}

// One text of the list, with the line that says what changed in it; what names the text
// (a message id, translated here).
static std::string ListText(std::string_view utf8, const char* what,
                            std::vector<std::string>* changes) {
  Latin2Text latin2 = Utf8ToLatin2(utf8);
  if (latin2.transliterated)
    changes->push_back(Printf(_("%s has characters that ISO-8859-2 lacks: written as \"%s\""),
                              _(what), Latin2ToUtf8(Bytes(latin2.bytes)).c_str()));
  if (latin2.cut) changes->push_back(Printf(_("%s was cut to 255 bytes"), _(what)));
  return std::move(latin2.bytes);
}

ListConversion ListPersonFromContact(const ContactFields& contact) {
  ListConversion conversion{};
  ListPerson& person = conversion.person;
  person.firstName = ListText(contact.firstName, N_("the first name"), &conversion.changes);
  person.lastName = ListText(contact.lastName, N_("the last name"), &conversion.changes);
  person.nickname = ListText(contact.nickname, N_("the nickname"), &conversion.changes);
  person.day = contact.day;
  person.month = contact.month;
  person.year = contact.year;
  return conversion;
}

Result<RecordConversion> RecordFromContact(const ContactFields& contact) {
  if (!IsRealBirthday(contact.day, contact.month, contact.year))
    return Failure{exit_status::kDataError, Printf(_("no real date: day %u, month %u"),
                                                   unsigned{contact.day}, unsigned{contact.month})};
  ListConversion conversion = ListPersonFromContact(contact);
  return RecordConversion{RecordFromListPerson(conversion.person), std::move(conversion.changes)};
}
