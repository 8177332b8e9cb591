// find TEXT: the people whose first name, last name or nickname holds TEXT, whatever its
// case and accents.
#include <string>

#include "cli/commands.h"
#include "cli/formats/name_search.h"
#include "cli/formats/person_view.h"
#include "cli/options.h"
#include "cli/text/translate.h"

Result<int> RunFind(CommandArgs args) {
  static constexpr OptionSpec kSpecs[] = {{"--json", false}, {"--file", true}};
  Result<ParsedOptions> options = ParseOptions(args, kSpecs);
  if (!options) return options.error();
  if (options->positional.size() != 1)
    return UsageError(_("find takes one TEXT, a piece of a name to look for"));
  std::string key = SearchKey(options->positional[0]);
  if (key.empty()) return UsageError(_("find needs a TEXT that is not empty"));
  Status printed =
      PrintPeople(options->Get("--file"), options->Has("--json"),
                  [&](const BirthdayRecord& record) { return NameHolds(record, key); });
  if (!printed) return printed.error();
  return exit_status::kOk;
}
