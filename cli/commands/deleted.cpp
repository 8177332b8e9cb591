// deleted: the people that the window's delete has kept aside, numbered for restore.
#include <string>

#include "cli/commands.h"
#include "cli/formats/display_name.h"
#include "cli/formats/person_view.h"
#include "cli/listfile/output_file.h"
#include "cli/listfile/paths.h"
#include "cli/listfile/side_files.h"
#include "cli/options.h"
#include "cli/text/latin2.h"
#include "cli/text/translate.h"

Result<int> RunDeleted(CommandArgs args) {
  static constexpr OptionSpec kSpecs[] = {{"--file", true}};
  Result<ParsedOptions> options = ParseOptions(args, kSpecs);
  if (!options) return options.error();
  if (!options->positional.empty()) return UsageError(_("deleted takes no words, only --file"));
  Result<std::string> list = ListPath(options->Get("--file"));
  if (!list) return list.error();
  Result<std::vector<std::vector<uint8_t>>> kept = ReadKept(*list);
  if (!kept) return kept.error();
  std::string where = PrintableUtf8(KeptDeletedPath(*list));
  std::string text;
  if (kept->empty()) {
    text = Printf(_("no deleted people are kept in %s\n"), where.c_str());
  } else {
    text = Printf(_("kept in %s, newest last:\n"), where.c_str());
    for (size_t i = 0; i < kept->size(); ++i) {
      BirthdayRecord record;
      DecodeRecord((*kept)[i].data(), &record);
      std::string number = std::to_string(i + 1);
      text += std::string(number.size() < 4 ? 4 - number.size() : 0, ' ') + number + "  " +
              StoredDateText(record) + "  " + DisplayName(record) + "\n";
    }
  }
  if (Status said = WriteOut(text); !said) return said.error();
  return exit_status::kOk;
}
