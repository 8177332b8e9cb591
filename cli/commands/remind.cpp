// remind: for login, one desktop notification of the birthdays due today and in the next
// days, or the same lines printed when no notification service is reachable.
#include <unistd.h>

#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/module_load.h"
#include "cli/reminders/coming.h"
#include "cli/reminders/notify_module.h"
#include "cli/text/translate.h"
#include "cli/warn.h"

static constexpr long kDefaultDays = 7;

// Sends the notification. A failure says why no server took it; its status is 0, since
// the reminder is then printed instead.
static Status Notify(const NotifyModule& notifier, const std::vector<std::string>& lines) {
  std::string why;
  if (notifier.show(lines, &why)) return Done{};
  return Failure{exit_status::kOk, why};
}

Result<int> RunRemind(CommandArgs args) {
  Result<ParsedOptions> options = ParseOptions(args, kComingOptions);
  if (!options) return options.error();
  if (!options->positional.empty())
    return UsageError(Printf(_("remind takes no words, not '%s'"), options->positional[0].c_str()));
  Result<ComingQuery> query = MakeComingQuery(*options, kDefaultDays);
  if (!query) return query.error();
  Result<ComingList> list = FindComing(*query);
  if (!list) return list.error();
  if (list->Empty()) return exit_status::kOk;

  // The notification module, loaded only here.
  Result<const NotifyModule*> notifier = LoadModule<NotifyModule>(
      kNotifyModuleFile, kNotifyModuleEntry, kNotifyModuleVersion,
      // TRANSLATORS: the module's name in "the %s module cannot be loaded".
      _("notification"));
  if (!notifier) {
    // A broken installation is not a missing desktop: the reminder is still printed, and
    // the status says that the notification module is wanting.
    Status printed = PrintComingLines(*list);
    if (!printed) return printed.error();
    return notifier.error();
  }
  Status notified = Notify(**notifier, ComingLines(*list));
  // A login must never fail for want of a desktop: then the lines are printed instead.
  if (!notified)
    Warn(Printf(_("no notification (%s); the reminder is printed"),
                notified.error().message.c_str()));
  if (!notified || isatty(STDOUT_FILENO) == 1) {
    Status printed = PrintComingLines(*list);
    if (!printed) return printed.error();
  }
  return exit_status::kOk;
}
