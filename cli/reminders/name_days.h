// Name days (imieniny): the Polish calendar of the dates each first name is celebrated on,
// built into the companion from cli/name_days/imieniny.txt, and a person matched to it by
// the first name the list holds. A user's own file adds names or replaces their dates.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/result.h"

// One date of a name; main is the date most calendars give (one a name).
struct NameDay {
  uint8_t day;
  uint8_t month;
  bool main;
};

// One name of the built-in table, for reports and checks.
struct NameDayEntry {
  std::string_view name;          // as Polish writes it, in UTF-8 ("Łucja")
  char sex;                       // 'f' or 'm'
  std::span<const NameDay> days;  // in calendar order
};
std::vector<NameDayEntry> NameDayTable();

// The key a name is looked up by: the first of several given names (up to a blank, a tab,
// a comma or a hyphen), in ISO-8859-2 bytes as the list holds it, with its letters in
// lower case and the Polish ones folded ("Łucja Maria" gives "lucja"). Empty when the
// name has a byte that is no letter of Polish or ASCII: such a name matches nothing.
std::string NameDayKey(std::string_view latin2Name);

// A user's own dates: names that the file adds or whose dates it replaces.
struct OwnNameDay {
  std::string key;   // as NameDayKey gives it
  std::string name;  // as the file writes it, in UTF-8
  std::vector<NameDay> days;
};
struct OwnNameDays {
  std::vector<OwnNameDay> names;      // in the file's order, each key once
  std::vector<std::string> problems;  // "line N: what is wrong", the line skipped
};

// The file's text (UTF-8, any bytes) read into its names. A line that cannot be read is
// reported with its number and skipped; nothing stops the others.
OwnNameDays ParseOwnNameDays(std::string_view text);
// $XDG_CONFIG_HOME/solberiantus/imieniny.txt (~/.config when unset, empty or relative).
Result<std::string> OwnNameDaysPath();
// The user's file read and parsed; no file is no names, not a failure. A file that exists
// but cannot be read is 66, naming it and the reason.
Result<OwnNameDays> LoadOwnNameDays(const std::string& path);

// The dates of a person: by the first name (ISO-8859-2 bytes), or, when the table does
// not know it, by the nickname when that is one of the diminutives the table knows
// (Kasia, Kuba, Gosia ...). A name or diminutive in own comes first. Empty when nothing
// matches: never a guess. The span stays valid as long as own and the table do.
std::span<const NameDay> NameDaysOf(std::string_view latin2FirstName,
                                    std::string_view latin2Nickname,
                                    const OwnNameDays* own = nullptr);
// The name the dates belong to, in UTF-8 ("Katarzyna" for Kasia), for reports; empty when
// NameDaysOf gives nothing.
std::string_view CanonicalName(std::string_view latin2FirstName, std::string_view latin2Nickname,
                               const OwnNameDays* own = nullptr);
