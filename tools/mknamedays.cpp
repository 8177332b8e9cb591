// mknamedays: turns the readable name-day calendar (cli/reminders/name_days/imieniny.txt) into the
// companion's table, a header of constexpr arrays sorted by the key a name is looked up by.
// It checks the calendar as it goes and fails the build, naming the line, when a name has
// no date, a date does not exist, a name comes twice or has not exactly one main date, or a
// diminutive leads nowhere.
//
//   mknamedays imieniny.txt name_days_table.inc
//
// It links nothing of the companion (the companion is built from its output), so it folds
// the Polish letters of a UTF-8 name itself, to the same key the companion folds the
// ISO-8859-2 bytes of a list to.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Day {
  int day, month;
  bool main;
};

struct Name {
  std::string key, name;
  char sex;
  std::vector<Day> days;
  int line;
};

struct Diminutive {
  std::string key, name, target;
  int line;
};

// The Polish letters in UTF-8, each with the ASCII letter its key has.
struct PolishLetter {
  std::string_view utf8;
  char ascii;
};
constexpr PolishLetter kPolishLetters[] = {
    {"ą", 'a'}, {"ć", 'c'}, {"ę", 'e'}, {"ł", 'l'}, {"ń", 'n'}, {"ó", 'o'},
    {"ś", 's'}, {"ź", 'z'}, {"ż", 'z'}, {"Ą", 'a'}, {"Ć", 'c'}, {"Ę", 'e'},
    {"Ł", 'l'}, {"Ń", 'n'}, {"Ó", 'o'}, {"Ś", 's'}, {"Ź", 'z'}, {"Ż", 'z'},
};

// The key of a name: ASCII letters in lower case, Polish letters folded; false for anything
// else, so that a typing slip in the calendar cannot become a key nobody looks up.
bool KeyOf(std::string_view name, std::string* key) {
  key->clear();
  size_t i = 0;
  while (i < name.size()) {
    char c = name[i];
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      *key += static_cast<char>(c | 0x20);
      ++i;
      continue;
    }
    bool found = false;
    for (const PolishLetter& letter : kPolishLetters) {
      if (name.substr(i, letter.utf8.size()) == letter.utf8) {
        *key += letter.ascii;
        i += letter.utf8.size();
        found = true;
        break;
      }
    }
    if (!found) return false;
  }
  return !key->empty();
}

int DaysInMonth(int month) {
  constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return kDays[month - 1];
}

// "DD.MM" or "*DD.MM".
bool ReadDay(std::string_view token, Day* day, std::string* why) {
  day->main = !token.empty() && token[0] == '*';
  if (day->main) token.remove_prefix(1);
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (token.size() != 5 || token[2] != '.' || !digit(token[0]) || !digit(token[1]) ||
      !digit(token[3]) || !digit(token[4])) {
    *why = "\"" + std::string(token) + "\" is not a date written DD.MM";
    return false;
  }
  day->day = (token[0] - '0') * 10 + (token[1] - '0');
  day->month = (token[3] - '0') * 10 + (token[4] - '0');
  if (day->month < 1 || day->month > 12 || day->day < 1 || day->day > DaysInMonth(day->month)) {
    *why = std::string(token) + " is no day of the year";
    return false;
  }
  if (day->main && day->day == 29 && day->month == 2) {
    *why = "29.02 cannot be the main date: three years in four would have no name day";
    return false;
  }
  return true;
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// A C++ string literal of plain bytes (the UTF-8 of a name), every byte above 0x7E escaped.
std::string Literal(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\%03o", c);
      out += escaped;
    }
  }
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: mknamedays CALENDAR.txt OUTPUT.inc\n");
    return 64;
  }
  const std::string input = argv[1];
  std::ifstream in(input);
  if (!in) {
    std::fprintf(stderr, "mknamedays: %s: cannot be read\n", input.c_str());
    return 66;
  }
  std::vector<Name> names;
  std::vector<Diminutive> diminutives;
  std::vector<std::string> errors;
  auto fail = [&](int line, const std::string& what) {
    errors.push_back(input + ":" + std::to_string(line) + ": " + what);
  };
  bool inDiminutives = false;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> words = Words(line);
    if (words.empty() || words[0][0] == '#') continue;
    if (words.size() == 1 && words[0] == "[zdrobnienia]") {
      inDiminutives = true;
      continue;
    }
    std::string key;
    if (!KeyOf(words[0], &key)) {
      fail(number, "\"" + words[0] + "\" is not a name of Latin and Polish letters");
      continue;
    }
    if (inDiminutives) {
      if (words.size() != 2) {
        fail(number, "a diminutive line is the diminutive and its name");
        continue;
      }
      diminutives.push_back({key, words[0], words[1], number});
      continue;
    }
    if (words.size() < 3 || words[1].size() != 1 || (words[1][0] != 'f' && words[1][0] != 'm')) {
      fail(number, words[0] + ": a name line is the name, f or m, and at least one date");
      continue;
    }
    Name name{key, words[0], words[1][0], {}, number};
    int mains = 0;
    bool good = true;
    for (size_t i = 2; i < words.size(); ++i) {
      Day day{};
      std::string why;
      if (!ReadDay(words[i], &day, &why)) {
        fail(number, name.name + ": " + why);
        good = false;
        break;
      }
      for (const Day& other : name.days) {
        if (other.day == day.day && other.month == day.month) {
          fail(number, name.name + ": " + words[i] + " is given twice");
          good = false;
        }
      }
      mains += day.main ? 1 : 0;
      name.days.push_back(day);
    }
    if (!good) continue;
    if (mains != 1) {
      fail(number, name.name + ": " + std::to_string(mains) +
                       " main dates (marked *), where one is needed");
      continue;
    }
    std::sort(name.days.begin(), name.days.end(), [](const Day& a, const Day& b) {
      return a.month != b.month ? a.month < b.month : a.day < b.day;
    });
    names.push_back(std::move(name));
  }
  if (names.empty() && errors.empty()) fail(number, "no name at all");

  std::sort(names.begin(), names.end(), [](const Name& a, const Name& b) { return a.key < b.key; });
  std::map<std::string, size_t> index;
  for (size_t i = 0; i < names.size(); ++i) {
    auto [at, added] = index.emplace(names[i].key, i);
    if (!added) {
      const Name& first = names[at->second];
      fail(names[i].line, names[i].name + " is the same name as " + first.name + " (line " +
                              std::to_string(first.line) + ")");
    }
  }
  std::sort(diminutives.begin(), diminutives.end(),
            [](const Diminutive& a, const Diminutive& b) { return a.key < b.key; });
  std::vector<size_t> targets;
  for (size_t i = 0; i < diminutives.size(); ++i) {
    const Diminutive& d = diminutives[i];
    std::string targetKey;
    auto target = KeyOf(d.target, &targetKey) ? index.find(targetKey) : index.end();
    if (target == index.end() || names[target->second].name != d.target) {
      fail(d.line, d.name + ": its name " + d.target + " is not in the table");
    } else if (index.count(d.key) != 0) {
      fail(d.line, d.name + " is a name of the table, not a diminutive");
    } else if (i > 0 && diminutives[i - 1].key == d.key) {
      fail(d.line, d.name + " is given twice");
    } else {
      targets.push_back(target->second);
    }
  }
  if (!errors.empty()) {
    for (const std::string& error : errors) std::fprintf(stderr, "mknamedays: %s\n", error.c_str());
    return 65;
  }

  std::ostringstream out;
  out << "// Made by tools/mknamedays from cli/reminders/name_days/imieniny.txt; edit that file, "
         "not this one.\n"
      << "// Sorted by key, for binary search.\n\n";
  out << "alignas(64) static constexpr NameDay kDays[] = {\n";
  for (const Name& name : names) {
    out << "   ";
    for (const Day& day : name.days)
      out << " {" << day.day << ", " << day.month << ", " << (day.main ? "true" : "false") << "},";
    out << "  // " << name.key << "\n";
  }
  out << "};\n\nalignas(64) static constexpr NameRow kNames[] = {\n";
  size_t first = 0;
  for (const Name& name : names) {
    out << "    {" << Literal(name.key) << ", " << Literal(name.name) << ", '" << name.sex << "', "
        << first << ", " << name.days.size() << "},\n";
    first += name.days.size();
  }
  out << "};\n\nalignas(64) static constexpr DiminutiveRow kDiminutives[] = {\n";
  for (size_t i = 0; i < diminutives.size(); ++i)
    out << "    {" << Literal(diminutives[i].key) << ", " << targets[i] << "},  // "
        << names[targets[i]].key << "\n";
  out << "};\n";

  const std::string output = argv[2];
  const std::string partial = output + ".part";
  {
    std::ofstream file(partial, std::ios::binary | std::ios::trunc);
    file << out.str();
    file.close();
    if (!file) {
      std::fprintf(stderr, "mknamedays: %s: cannot be written\n", partial.c_str());
      std::remove(partial.c_str());
      return 73;
    }
  }
  if (std::rename(partial.c_str(), output.c_str()) != 0) {
    std::fprintf(stderr, "mknamedays: %s: cannot be written\n", output.c_str());
    std::remove(partial.c_str());
    return 73;
  }
  return 0;
}
