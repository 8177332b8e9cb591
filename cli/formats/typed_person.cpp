// A person as add and edit take one from the command line.
#include "cli/formats/typed_person.h"

#include <cstring>

#include "cli/text/latin2.h"
#include "cli/text/translate.h"

// The number of count digits at text[at], or -1 when any of them is not a digit.
static int DigitsAt(std::string_view text, size_t at, size_t count) {
  if (at + count > text.size()) return -1;
  int value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

Result<Date> ParseBorn(std::string_view text) {
  int year = -1, month = -1, day = -1;
  if (text.size() == 7 && text.substr(0, 2) == "--" && text[4] == '-') {
    year = 0;
    month = DigitsAt(text, 2, 2);
    day = DigitsAt(text, 5, 2);
  } else if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
    year = DigitsAt(text, 0, 4);
    month = DigitsAt(text, 5, 2);
    day = DigitsAt(text, 8, 2);
  }
  std::string given(text);
  if (year < 0 || month < 0 || day < 0)
    return UsageError(
        Printf(_("--born takes YYYY-MM-DD, or --MM-DD when the year is not known, not '%s'"),
               given.c_str()));
  if (year == 0 && text[0] != '-')
    return UsageError(
        Printf(_("--born: %s has the year 0, which the list keeps for an unknown year: give "
                 "--MM-DD for that"),
               given.c_str()));
  Date date{static_cast<uint16_t>(day), static_cast<uint16_t>(month), static_cast<uint16_t>(year)};
  if (!DateExists(date.day, date.month, date.year))
    return UsageError(Printf(_("--born: %s is a date that no calendar has"), given.c_str()));
  return date;
}

// TRANSLATORS: each begins a sentence about one name of a person.
static const char* const kFieldNames[] = {N_("the first name"), N_("the last name"),
                                          N_("the nickname")};

Result<TypedName> ParseTypedName(NameField field, std::string_view utf8) {
  const char* what = _(kFieldNames[static_cast<int>(field)]);
  Latin2Text latin2 = Utf8ToLatin2(utf8);
  if (latin2.cut)
    return UsageError(
        Printf(_("%s is longer than the 255 bytes that the list holds for it"), what));
  TypedName name{};
  name.text.length = static_cast<uint8_t>(latin2.bytes.size());
  std::memcpy(name.text.chars, latin2.bytes.data(), latin2.bytes.size());
  if (latin2.transliterated) {
    std::string written = Latin2ToUtf8(name.text);
    name.note = Printf(_("%s has characters that ISO-8859-2 lacks: written as \"%s\""), what,
                       written.c_str());
  }
  return name;
}

Status RequireSomeName(const BirthdayRecord& record) {
  if (record.firstName.length == 0 && record.lastName.length == 0 && record.nickname.length == 0)
    return UsageError(
        _("a person needs a name: the first name, the last name and the nickname "
          "cannot all be empty"));
  return Done{};
}
