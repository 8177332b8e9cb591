// The shared option parser: long options with or without a value, and positional words.
#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/result.h"

struct OptionSpec {
  std::string_view name;  // "--days"
  bool takesValue;        // "--days 7" or "--days=7"
};

struct ParsedOptions {
  std::map<std::string, std::string, std::less<>> values;  // options given, by name
  std::vector<std::string> positional;

  bool Has(std::string_view name) const { return values.find(name) != values.end(); }
  // The option's value, or fallback when it was not given.
  std::string Get(std::string_view name, std::string_view fallback = {}) const;
};

// Parses args against specs; an unknown option, a missing value or an option given twice
// is a usage error. "--" ends the options.
Result<ParsedOptions> ParseOptions(std::span<const std::string_view> args,
                                   std::span<const OptionSpec> specs);

// A whole decimal number from min to max, or a usage error naming the option.
Result<long> ParseNumber(std::string_view option, std::string_view text, long min, long max);
