// restore N: a person that the window deleted back at the end of the list, byte for byte.
#include <limits>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/formats/display_name.h"
#include "cli/listfile/list_change.h"
#include "cli/listfile/output_file.h"
#include "cli/listfile/paths.h"
#include "cli/listfile/side_files.h"
#include "cli/options.h"
#include "cli/text/latin2.h"
#include "cli/text/translate.h"

Result<int> RunRestore(CommandArgs args) {
  static constexpr OptionSpec kSpecs[] = {{"--file", true}};
  Result<ParsedOptions> options = ParseOptions(args, kSpecs);
  if (!options) return options.error();
  if (options->positional.size() != 1)
    return UsageError(_("restore takes one number, as solberiantus deleted shows it"));
  Result<long> number =
      ParseNumber("restore", options->positional[0], 1, std::numeric_limits<uint32_t>::max());
  if (!number) return number.error();
  Result<std::string> list = ListPath(options->Get("--file"));
  if (!list) return list.error();

  Result<ListChange> change = ListChange::Open(*list);
  if (!change) return change.error();
  Result<std::vector<std::vector<uint8_t>>> kept = ReadKept(*list);
  if (!kept) return kept.error();
  if (static_cast<size_t>(*number) > kept->size())
    return UsageError(Printf(ngettext("there is no deleted person %ld: %s keeps %zu",
                                      "there is no deleted person %ld: %s keeps %zu", kept->size()),
                             *number, KeptDeletedPath(*list).c_str(), kept->size()));
  const std::vector<uint8_t>& bytes = (*kept)[static_cast<size_t>(*number - 1)];

  // Appended first and taken out of the kept file after: a failure in between leaves the
  // person in both, never in neither.
  if (Status appended = change->AppendBytes(bytes); !appended) return appended.error();
  if (Status done = change->Commit(); !done) return done.error();
  Status removed = RemoveKept(*list, static_cast<uint32_t>(*number));
  if (!removed) return removed.error();

  BirthdayRecord record;
  DecodeRecord(bytes.data(), &record);
  std::string line = Printf(_("restored %s as person %u of the list\n"),
                            DisplayName(record).c_str(), change->Scan().records + 1);
  if (uint32_t cut = change->Scan().trailingBytes; !change->KeptCut().empty())
    line += Printf(ngettext("the %u bytes of a cut record at its end were kept in %s\n",
                            "the %u bytes of a cut record at its end were kept in %s\n", cut),
                   cut, PrintableUtf8(change->KeptCut()).c_str());
  if (Status said = WriteOut(line); !said) return said.error();
  return exit_status::kOk;
}
