// upcoming: the birthdays of the coming days, as lines for a person or as JSON for scripts.
#include "cli/upcoming.h"

#include <iterator>
#include <vector>

#include "cli/coming.h"

static constexpr long kDefaultDays = 14;

static const std::vector<OptionSpec> kOptions = [] {
  std::vector<OptionSpec> options(std::begin(kComingOptions), std::end(kComingOptions));
  options.push_back({"--json", false});
  return options;
}();

// A JSON string of UTF-8 text: quotes, backslashes and any control character escaped.
static void AppendJsonString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (char c : text) {
    auto byte = static_cast<uint8_t>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out += c;
    }
  }
  out += '"';
}

static std::string IsoDate(const Date& date) {
  char text[24];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u", unsigned{date.year}, unsigned{date.month},
                unsigned{date.day});
  return text;
}

// One object a line, so that a person can read it too and a line tool can count it.
static Status PrintJson(const ComingList& list) {
  std::string out = "[";
  constexpr size_t kFlushAt = 1 << 20;
  for (size_t i = 0; i < list.entries.size(); ++i) {
    const ComingEntry& entry = list.entries[i];
    out += i == 0 ? "\n" : ",\n";
    out += "{\"date\":\"" + IsoDate(entry.date) + "\",\"days\":" + std::to_string(entry.days) +
           ",\"number\":" + std::to_string(entry.number) + ",\"first_name\":";
    AppendJsonString(out, entry.person.firstName);
    out += ",\"last_name\":";
    AppendJsonString(out, entry.person.lastName);
    out += ",\"nickname\":";
    AppendJsonString(out, entry.person.nickname);
    out += ",\"born\":" +
           (entry.person.year == 0 ? std::string("null") : std::to_string(entry.person.year));
    out += ",\"age\":" + (entry.age ? std::to_string(*entry.age) : std::string("null")) + "}";
    if (out.size() >= kFlushAt) {
      if (Status written = WriteOut(out); !written) return written;
      out.clear();
    }
  }
  out += list.entries.empty() ? "]\n" : "\n]\n";
  return WriteOut(out);
}

Result<int> RunUpcoming(CommandArgs args) {
  Result<ParsedOptions> options = ParseOptions(args, kOptions);
  if (!options) return options.error();
  if (!options->positional.empty())
    return UsageError("upcoming takes no words, not '" + options->positional[0] + "'");
  Result<ComingQuery> query = MakeComingQuery(*options, kDefaultDays);
  if (!query) return query.error();
  Result<ComingList> list = FindComing(*query);
  if (!list) return list.error();
  Status printed = options->Has("--json") ? PrintJson(*list) : PrintComingLines(*list);
  if (!printed) return printed.error();
  return exit_status::kOk;
}
