// list: every person of the list, with the number that the window's list shows.
#include <string>

#include "cli/commands.h"
#include "cli/formats/person_view.h"
#include "cli/options.h"
#include "cli/text/translate.h"

Result<int> RunList(CommandArgs args) {
  static constexpr OptionSpec kSpecs[] = {{"--json", false}, {"--file", true}};
  Result<ParsedOptions> options = ParseOptions(args, kSpecs);
  if (!options) return options.error();
  if (!options->positional.empty())
    return UsageError(Printf(_("list takes no words, not '%s'"), options->positional[0].c_str()));
  Status printed = PrintPeople(options->Get("--file"), options->Has("--json"),
                               [](const BirthdayRecord&) { return true; });
  if (!printed) return printed.error();
  return exit_status::kOk;
}
