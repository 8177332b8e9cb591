// edit N: person N of the list changed where it stands, as the window's editor saves it.
#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/commands.h"
#include "cli/formats/person_view.h"
#include "cli/formats/typed_person.h"
#include "cli/listfile/list_change.h"
#include "cli/listfile/list_edit.h"
#include "cli/listfile/output_file.h"
#include "cli/options.h"
#include "cli/text/translate.h"

namespace {

// A name option given: the text it sets in the record.
struct NameChange {
  const char* option;
  NameField field;
  ShortText BirthdayRecord::*text;
};
constexpr NameChange kNameChanges[] = {{"--first", NameField::kFirst, &BirthdayRecord::firstName},
                                       {"--last", NameField::kLast, &BirthdayRecord::lastName},
                                       {"--nick", NameField::kNick, &BirthdayRecord::nickname}};

}  // namespace

Result<int> RunEdit(CommandArgs args) {
  static constexpr OptionSpec kSpecs[] = {
      {"--first", true}, {"--last", true}, {"--nick", true}, {"--born", true}, {"--file", true}};
  Result<ParsedOptions> options = ParseOptions(args, kSpecs);
  if (!options) return options.error();
  if (options->positional.size() != 1)
    return UsageError(_("edit takes one number N, as solberiantus list shows it"));
  Result<long> number =
      ParseNumber("edit", options->positional[0], 1, std::numeric_limits<uint32_t>::max());
  if (!number) return number.error();
  if (!options->Has("--first") && !options->Has("--last") && !options->Has("--nick") &&
      !options->Has("--born"))
    return UsageError(_("edit needs what to change: --first, --last, --nick or --born"));
  // Everything is checked before the list is touched.
  std::optional<Date> born;
  if (options->Has("--born")) {
    Result<Date> parsed = ParseBorn(options->Get("--born"));
    if (!parsed) return parsed.error();
    born = *parsed;
  }
  std::vector<std::pair<const NameChange*, TypedName>> names;
  for (const NameChange& change : kNameChanges) {
    if (!options->Has(change.option)) continue;
    Result<TypedName> typed = ParseTypedName(change.field, options->Get(change.option));
    if (!typed) return typed.error();
    names.emplace_back(&change, *typed);
  }

  const uint32_t wanted = static_cast<uint32_t>(*number);
  uint8_t old[kRecordSize];
  Result<ListChange> change =
      OpenForPerson(options->Get("--file"), wanted, [&](uint32_t at, RecordBytes bytes) {
        if (at == wanted) std::copy(bytes.begin(), bytes.end(), old);
      });
  if (!change) return change.error();

  // As the window's editor: the record read and decoded, the fields changed, encoded again.
  BirthdayRecord before, after;
  DecodeRecord(old, &before);
  after = before;
  for (const auto& [name, typed] : names) after.*(name->text) = typed.text;
  if (born) {
    after.day = born->day;
    after.month = born->month;
    after.year = born->year;
  }
  if (Status named = RequireSomeName(after); !named) return named.error();
  uint8_t bytes[kRecordSize];
  EncodeRecord(after, bytes);
  if (Status written = OverwritePerson(change->Path(), wanted, bytes, old); !written)
    return written.error();

  std::string line = Printf(_("person %u is now %s (was %s)"), wanted, PersonText(after).c_str(),
                            PersonText(before).c_str());
  for (const auto& [name, typed] : names)
    if (!typed.note.empty()) line += "; " + typed.note;
  if (Status said = WriteOut(line + "\n"); !said) return said.error();
  return exit_status::kOk;
}
