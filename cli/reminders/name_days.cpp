#include "cli/reminders/name_days.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "cli/listfile/list_file.h"
#include "cli/listfile/paths.h"
#include "cli/reminders/reminder_dates.h"
#include "cli/text/latin2.h"
#include "cli/text/translate.h"

namespace {

struct NameRow {
  std::string_view key;   // NameDayKey of the name
  std::string_view name;  // UTF-8
  char sex;
  uint16_t first;  // its dates: kDays[first] on
  uint8_t count;
};

struct DiminutiveRow {
  std::string_view key;
  uint16_t name;  // index in kNames
};

// kDays, kNames and kDiminutives, made from the readable calendar at build time.
#include "name_days_table.inc"

template <class Row, size_t N>
constexpr bool SortedByKey(const Row (&rows)[N]) {
  for (size_t i = 1; i < N; ++i)
    if (!(rows[i - 1].key < rows[i].key)) return false;
  return true;
}
static_assert(SortedByKey(kNames), "the name table must be sorted by key, each key once");
static_assert(SortedByKey(kDiminutives),
              "the diminutive table must be sorted by key, each key once");

constexpr bool RowsCoverDays() {
  size_t next = 0;
  for (const NameRow& row : kNames) {
    if (row.first != next || row.count == 0) return false;
    next += row.count;
  }
  return next == std::size(kDays);
}
static_assert(RowsCoverDays(), "every name has its own dates, at least one");

std::span<const NameDay> DaysOf(const NameRow& row) {
  return std::span<const NameDay>(kDays).subspan(row.first, row.count);
}

template <class Row, size_t N>
const Row* Find(const Row (&rows)[N], std::string_view key) {
  const Row* at = std::lower_bound(std::begin(rows), std::end(rows), key,
                                   [](const Row& row, std::string_view k) { return row.key < k; });
  return at != std::end(rows) && at->key == key ? at : nullptr;
}

// The ASCII letter of a Polish letter's ISO-8859-2 byte, or 0.
char FoldedPolishLetter(uint8_t byte) {
  switch (byte) {
    case 0xA1:
    case 0xB1: return 'a';  // Ą ą
    case 0xC6:
    case 0xE6: return 'c';  // Ć ć
    case 0xCA:
    case 0xEA: return 'e';  // Ę ę
    case 0xA3:
    case 0xB3: return 'l';  // Ł ł
    case 0xD1:
    case 0xF1: return 'n';  // Ń ń
    case 0xD3:
    case 0xF3: return 'o';  // Ó ó
    case 0xA6:
    case 0xB6: return 's';  // Ś ś
    case 0xAC:
    case 0xBC:
    case 0xAF:
    case 0xBF: return 'z';  // Ź ź Ż ż
    default: return 0;
  }
}

struct Found {
  std::string_view name;
  std::span<const NameDay> days;
};

const OwnNameDay* FindOwn(const OwnNameDays* own, std::string_view key) {
  if (own == nullptr || key.empty()) return nullptr;
  for (const OwnNameDay& entry : own->names)
    if (entry.key == key) return &entry;
  return nullptr;
}

// A table name, with the user's dates for it when the file has them.
Found FromRow(const NameRow& row, const OwnNameDays* own) {
  if (const OwnNameDay* mine = FindOwn(own, row.key)) return {mine->name, mine->days};
  return {row.name, DaysOf(row)};
}

// A key as the user's file, then (for a first name) the table's names, then the
// diminutives give it.
Found Lookup(std::string_view key, const OwnNameDays* own, bool tableNames) {
  if (key.empty()) return {};
  if (const OwnNameDay* mine = FindOwn(own, key)) return {mine->name, mine->days};
  if (tableNames)
    if (const NameRow* row = Find(kNames, key)) return FromRow(*row, own);
  if (const DiminutiveRow* diminutive = Find(kDiminutives, key))
    return FromRow(kNames[diminutive->name], own);
  return {};
}

Found Match(std::string_view latin2FirstName, std::string_view latin2Nickname,
            const OwnNameDays* own) {
  Found byName = Lookup(NameDayKey(latin2FirstName), own, true);
  if (!byName.days.empty()) return byName;
  return Lookup(NameDayKey(latin2Nickname), own, false);
}

// "DD.MM" or "*DD.MM", a date that a calendar has.
bool ReadOwnDay(std::string_view token, NameDay* day) {
  day->main = !token.empty() && token[0] == '*';
  if (day->main) token.remove_prefix(1);
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (token.size() != 5 || token[2] != '.' || !digit(token[0]) || !digit(token[1]) ||
      !digit(token[3]) || !digit(token[4]))
    return false;
  day->day = static_cast<uint8_t>((token[0] - '0') * 10 + (token[1] - '0'));
  day->month = static_cast<uint8_t>((token[3] - '0') * 10 + (token[4] - '0'));
  return IsRealDate(day->day, day->month);
}

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    size_t end = at;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
    if (end > at) words.push_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

// One line of the user's file: the name and its dates, or what is wrong with it.
std::string ReadOwnLine(std::string_view line, OwnNameDay* entry) {
  std::vector<std::string_view> words = Words(line);
  Latin2Text latin2 = Utf8ToLatin2(words[0]);
  entry->key = NameDayKey(latin2.bytes);
  // The name as its ISO-8859-2 form reads back: a control character or invalid UTF-8 of
  // the file never reaches a terminal or a report raw.
  entry->name = Latin2ToUtf8(
      std::span(reinterpret_cast<const uint8_t*>(latin2.bytes.data()), latin2.bytes.size()));
  if (entry->key.empty() || entry->key.size() != latin2.bytes.size())
    return Printf(_("\"%s\" is not one name of Latin and Polish letters"), entry->name.c_str());
  size_t first = 1;
  if (words.size() > 1 && (words[1] == "f" || words[1] == "m")) first = 2;
  if (words.size() <= first) return Printf(_("%s: no date"), entry->name.c_str());
  int mains = 0;
  for (size_t i = first; i < words.size(); ++i) {
    NameDay day{};
    if (!ReadOwnDay(words[i], &day))
      return Printf(_("%s: \"%s\" is not a date DD.MM"), entry->name.c_str(),
                    PrintableUtf8(words[i]).c_str());
    for (const NameDay& other : entry->days)
      if (other.day == day.day && other.month == day.month)
        return Printf(_("%s: %s is given twice"), entry->name.c_str(),
                      PrintableUtf8(words[i]).c_str());
    mains += day.main ? 1 : 0;
    entry->days.push_back(day);
  }
  if (entry->days.size() == 1) {
    entry->days[0].main = true;
  } else if (mains != 1) {
    return Printf(_("%s: several dates need exactly one marked * as the main one"),
                  entry->name.c_str());
  }
  std::sort(entry->days.begin(), entry->days.end(), [](const NameDay& a, const NameDay& b) {
    return a.month != b.month ? a.month < b.month : a.day < b.day;
  });
  return {};
}

}  // namespace

std::vector<NameDayEntry> NameDayTable() {
  std::vector<NameDayEntry> table;
  table.reserve(std::size(kNames));
  for (const NameRow& row : kNames) table.push_back({row.name, row.sex, DaysOf(row)});
  return table;
}

std::string NameDayKey(std::string_view latin2Name) {
  size_t at = 0;
  while (at < latin2Name.size() && (latin2Name[at] == ' ' || latin2Name[at] == '\t')) ++at;
  std::string key;
  for (; at < latin2Name.size(); ++at) {
    uint8_t byte = static_cast<uint8_t>(latin2Name[at]);
    if (byte == ' ' || byte == '\t' || byte == ',' || byte == '-') break;
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z')) {
      key += static_cast<char>(byte | 0x20);
    } else if (char folded = FoldedPolishLetter(byte)) {
      key += folded;
    } else {
      return {};
    }
  }
  return key;
}

OwnNameDays ParseOwnNameDays(std::string_view text) {
  OwnNameDays own;
  size_t number = 0;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (number == 1 && line.substr(0, 3) == "\xEF\xBB\xBF")
      line.remove_prefix(3);  // a byte order mark
    std::vector<std::string_view> words = Words(line);
    if (words.empty() || words[0][0] == '#') continue;
    OwnNameDay entry;
    std::string problem = ReadOwnLine(line, &entry);
    if (problem.empty() && FindOwn(&own, entry.key) != nullptr)
      problem = Printf(_("%s is given twice: the first line holds"), entry.name.c_str());
    if (!problem.empty()) {
      own.problems.push_back(Printf(_("line %zu: %s"), number, problem.c_str()));
      continue;
    }
    own.names.push_back(std::move(entry));
  }
  return own;
}

Result<std::string> OwnNameDaysPath() {
  Result<std::string> config = ConfigHome();
  if (!config) return config.error();
  return *config + "/solberiantus/imieniny.txt";
}

Result<OwnNameDays> LoadOwnNameDays(const std::string& path) {
  struct stat info;
  // A file of one's own dates is a few lines; a larger one is not such a file.
  constexpr off_t kLargest = 1 << 20;
  if (stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return OwnNameDays{};
  } else if (S_ISREG(info.st_mode) && info.st_size > kLargest) {
    return Failure{exit_status::kDataError,
                   Printf(_("%s: too large for a file of name days"), PrintableUtf8(path).c_str())};
  }
  Result<std::string> text = ReadWholeFile(path);
  if (!text) return text.error();
  return ParseOwnNameDays(*text);
}

std::span<const NameDay> NameDaysOf(std::string_view latin2FirstName,
                                    std::string_view latin2Nickname, const OwnNameDays* own) {
  return Match(latin2FirstName, latin2Nickname, own).days;
}

std::string_view CanonicalName(std::string_view latin2FirstName, std::string_view latin2Nickname,
                               const OwnNameDays* own) {
  return Match(latin2FirstName, latin2Nickname, own).name;
}
