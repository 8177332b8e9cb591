// A person's name as the month view composes it.
#include "cli/formats/display_name.h"

#include <string_view>

#include "cli/text/latin2.h"

static std::string Compose(std::string_view first, std::string_view nickname,
                           std::string_view last) {
  std::string name(first);
  if (nickname.empty())
    name += " ";
  else
    name += " \"" + std::string(nickname) + "\" ";
  name += last;
  // A missing first or last name leaves no blank at either end.
  size_t begin = name.find_first_not_of(' ');
  if (begin == std::string::npos) return {};
  return name.substr(begin, name.find_last_not_of(' ') - begin + 1);
}

std::string DisplayName(const BirthdayRecord& record) {
  return Compose(Latin2ToUtf8(record.firstName), Latin2ToUtf8(record.nickname),
                 Latin2ToUtf8(record.lastName));
}

std::string DisplayName(const ContactFields& contact) {
  return Compose(contact.firstName, contact.nickname, contact.lastName);
}
