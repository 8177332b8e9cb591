// remove N: person N out of the list as the window's delete takes one, kept for restore.
#include <limits>
#include <string>

#include "cli/commands.h"
#include "cli/formats/person_view.h"
#include "cli/listfile/list_change.h"
#include "cli/listfile/list_edit.h"
#include "cli/listfile/output_file.h"
#include "cli/listfile/side_files.h"
#include "cli/options.h"
#include "cli/text/latin2.h"
#include "cli/text/translate.h"
#include "cli/warn.h"

Result<int> RunRemove(CommandArgs args) {
  static constexpr OptionSpec kSpecs[] = {{"--file", true}};
  Result<ParsedOptions> options = ParseOptions(args, kSpecs);
  if (!options) return options.error();
  if (options->positional.size() != 1)
    return UsageError(_("remove takes one number N, as solberiantus list shows it"));
  Result<long> number =
      ParseNumber("remove", options->positional[0], 1, std::numeric_limits<uint32_t>::max());
  if (!number) return number.error();
  const uint32_t wanted = static_cast<uint32_t>(*number);
  Result<ListChange> change = OpenForPerson(options->Get("--file"), wanted);
  if (!change) return change.error();
  Result<RemovedPerson> removed = RemovePerson(*change, wanted);
  if (!removed) return removed.error();
  if (change->Scan().trailingBytes > 0)
    Warn(Printf(_("warning: %s: the last %u bytes, not a whole record, stay at its end"),
                change->Path().c_str(), change->Scan().trailingBytes));

  BirthdayRecord record;
  DecodeRecord(removed->bytes.data(), &record);
  std::string kept = std::to_string(removed->keptNumber);
  std::string line = Printf(
      _("removed person %u, %s; kept in %s as deleted person %s (solberiantus restore %s brings "
        "it back)"),
      wanted, PersonText(record).c_str(), PrintableUtf8(KeptDeletedPath(change->Path())).c_str(),
      kept.c_str(), kept.c_str());
  if (Status said = WriteOut(line + "\n"); !said) return said.error();
  return exit_status::kOk;
}
