// add FIRST LAST: a person appended to the list, as the window's editor adds one.
#include <string>

#include "cli/commands.h"
#include "cli/formats/person_view.h"
#include "cli/formats/typed_person.h"
#include "cli/listfile/list_change.h"
#include "cli/listfile/output_file.h"
#include "cli/listfile/paths.h"
#include "cli/options.h"
#include "cli/text/translate.h"

Result<int> RunAdd(CommandArgs args) {
  static constexpr OptionSpec kSpecs[] = {{"--nick", true}, {"--born", true}, {"--file", true}};
  Result<ParsedOptions> options = ParseOptions(args, kSpecs);
  if (!options) return options.error();
  if (options->positional.size() != 2)
    return UsageError(
        _("add takes FIRST and LAST, the first name and the last name (\"\" for none)"));
  if (!options->Has("--born"))
    return UsageError(
        _("add needs --born YYYY-MM-DD, or --born --MM-DD when the year is not known"));
  // Everything is checked before the list is touched, or even made.
  Result<Date> born = ParseBorn(options->Get("--born"));
  if (!born) return born.error();
  Result<TypedName> first = ParseTypedName(NameField::kFirst, options->positional[0]);
  if (!first) return first.error();
  Result<TypedName> last = ParseTypedName(NameField::kLast, options->positional[1]);
  if (!last) return last.error();
  Result<TypedName> nick = ParseTypedName(NameField::kNick, options->Get("--nick"));
  if (!nick) return nick.error();
  BirthdayRecord record{first->text, last->text, nick->text, born->day, born->month, born->year};
  if (Status named = RequireSomeName(record); !named) return named.error();

  Result<std::string> list = ListPath(options->Get("--file"));
  if (!list) return list.error();
  if (Status started = StartListIfNone(options->Get("--file"), *list); !started)
    return started.error();
  Result<ListChange> change = ListChange::Open(*list);
  if (!change) return change.error();
  if (Status added = change->Append(std::span(&record, 1)); !added) return added.error();
  if (Status done = change->Commit(); !done) return done.error();
  change->WarnCut();

  std::string line = Printf(_("added %s as person %u of the list"), PersonText(record).c_str(),
                            change->Scan().records + 1);
  for (const TypedName* name : {&*first, &*last, &*nick})
    if (!name->note.empty()) line += "; " + name->note;
  if (Status said = WriteOut(line + "\n"); !said) return said.error();
  return exit_status::kOk;
}
