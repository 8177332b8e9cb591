// A list record as the outside formats' contact fields.
#include "cli/contact.h"

#include "cli/text.h"
#include "record/record.h"

ContactFields ContactFromRecord(const BirthdayRecord& record) {
  return ContactFields{Latin2ToUtf8(record.firstName), Latin2ToUtf8(record.lastName),
                       Latin2ToUtf8(record.nickname),  record.day,
                       record.month,                   record.year};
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
