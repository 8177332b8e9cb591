// upcoming: the birthdays of the coming days, as lines for a person or as JSON for scripts.
#include <charconv>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "cli/commands.h"
#include "cli/listfile/output_file.h"
#include "cli/reminders/coming.h"
#include "cli/text/latin2.h"
#include "cli/text/translate.h"

static constexpr long kDefaultDays = 14;

// The most that one JSON object takes: every name escaped at its longest.
static constexpr size_t kObjectMost = 288 + 3 * (2 + 255 * 3);

static char* PutNumber(char* out, unsigned value) {
  return std::to_chars(out, out + 10, value).ptr;
}

// At least width digits, with leading zeros (a year after 9999 takes five).
static char* PutDigits(char* out, unsigned value, int width) {
  char digits[10];
  auto length = std::to_chars(digits, digits + sizeof digits, value).ptr - digits;
  for (; length < width; --width) *out++ = '0';
  return PutText(out, std::string_view(digits, static_cast<size_t>(length)));
}

// A JSON string of a name's list bytes. No control character is left to escape: the
// conversion makes them U+FFFD.
static char* PutJsonName(char* out, std::span<const uint8_t> bytes) {
  *out++ = '"';
  out = Latin2ToJsonText(bytes, out);
  *out++ = '"';
  return out;
}

static char* PutJsonObject(char* out, const ComingDay& day, const ComingEntry& entry) {
  out = PutText(out, "{\"date\":\"");
  out = PutDigits(out, day.date.year, 4);
  *out++ = '-';
  out = PutDigits(out, day.date.month, 2);
  *out++ = '-';
  out = PutDigits(out, day.date.day, 2);
  out = PutNumber(PutText(out, "\",\"days\":"), day.days);
  out = PutNumber(PutText(out, ",\"number\":"), entry.number);
  out = PutJsonName(PutText(out, ",\"first_name\":"), entry.firstName);
  out = PutJsonName(PutText(out, ",\"last_name\":"), entry.lastName);
  out = PutJsonName(PutText(out, ",\"nickname\":"), entry.nickname);
  out = PutText(out, ",\"born\":");
  out = entry.year == 0 ? PutText(out, "null") : PutNumber(out, entry.year);
  out = PutText(out, ",\"age\":");
  out = entry.age ? PutNumber(out, static_cast<unsigned>(*entry.age)) : PutText(out, "null");
  out = PutText(out, entry.nameDay ? ",\"kind\":\"name_day\"}" : ",\"kind\":\"birthday\"}");
  return out;
}

// One JSON array, an object a line, so that a person can read it too.
static Status PrintJson(const ComingList& list) {
  OutBuffer out;
  bool first = true;
  out.Advance(PutText(out.Room(kObjectMost), "["));
  for (const ComingDay& day : list.days)
    ForEachEntry(day, [&](const ComingEntry& entry) {
      char* at = PutText(out.Room(kObjectMost), first ? "\n" : ",\n");
      out.Advance(PutJsonObject(at, day, entry));
      first = false;
    });
  out.Advance(PutText(out.Room(kObjectMost), first ? "]\n" : "\n]\n"));
  return out.Flush();
}

Result<int> RunUpcoming(CommandArgs args) {
  std::vector<OptionSpec> specs(std::begin(kComingOptions), std::end(kComingOptions));
  specs.push_back({"--json", false});
  Result<ParsedOptions> options = ParseOptions(args, specs);
  if (!options) return options.error();
  if (!options->positional.empty())
    return UsageError(
        Printf(_("upcoming takes no words, not '%s'"), options->positional[0].c_str()));
  Result<ComingQuery> query = MakeComingQuery(*options, kDefaultDays);
  if (!query) return query.error();
  bool json = options->Has("--json");
  Result<ComingList> list = FindComing(*query);
  if (!list) return list.error();
  Status printed = json ? PrintJson(*list) : PrintComingLines(*list);
  if (!printed) return printed.error();
  return exit_status::kOk;
}
