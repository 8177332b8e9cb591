// A person's name as the month view composes it.
#include "cli/names.h"

#include "cli/text.h"

std::string DisplayName(const BirthdayRecord& record) {
  std::string name = Latin2ToUtf8(record.firstName);
  if (record.nickname.length == 0) name += " ";
  else name += " \"" + Latin2ToUtf8(record.nickname) + "\" ";
  name += Latin2ToUtf8(record.lastName);
  // A missing first or last name leaves no blank at either end.
  size_t first = name.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return name.substr(first, name.find_last_not_of(' ') - first + 1);
}
