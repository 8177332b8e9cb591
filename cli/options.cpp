// The shared option parser.
#include "cli/options.h"

#include <charconv>

#include "cli/text/translate.h"

std::string ParsedOptions::Get(std::string_view name, std::string_view fallback) const {
  auto found = values.find(name);
  return found == values.end() ? std::string(fallback) : found->second;
}

static const OptionSpec* FindSpec(std::span<const OptionSpec> specs, std::string_view name) {
  for (const OptionSpec& spec : specs)
    if (spec.name == name) return &spec;
  return nullptr;
}

Result<ParsedOptions> ParseOptions(std::span<const std::string_view> args,
                                   std::span<const OptionSpec> specs) {
  ParsedOptions parsed;
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      parsed.positional.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    std::string_view name = arg;
    std::string_view value;
    bool inlineValue = false;
    if (size_t equals = arg.find('='); equals != std::string_view::npos && arg.starts_with("--")) {
      name = arg.substr(0, equals);
      value = arg.substr(equals + 1);
      inlineValue = true;
    }
    const OptionSpec* spec = FindSpec(specs, name);
    std::string option(name);
    if (spec == nullptr) return UsageError(Printf(_("unknown option %s"), option.c_str()));
    if (parsed.Has(name)) return UsageError(Printf(_("%s given twice"), option.c_str()));
    if (spec->takesValue && !inlineValue) {
      if (i + 1 >= args.size()) return UsageError(Printf(_("%s needs a value"), option.c_str()));
      value = args[++i];
    } else if (!spec->takesValue && inlineValue) {
      return UsageError(Printf(_("%s takes no value"), option.c_str()));
    }
    parsed.values.emplace(std::string(name), std::string(value));
  }
  return parsed;
}

Result<long> ParseNumber(std::string_view option, std::string_view text, long min, long max) {
  long value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value < min ||
      value > max)
    return UsageError(Printf(_("%s takes a whole number from %ld to %ld, not '%s'"),
                             std::string(option).c_str(), min, max, std::string(text).c_str()));
  return value;
}
