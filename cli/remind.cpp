// remind: for login, one desktop notification of the birthdays due today and in the next
// days, or the same lines printed when no notification service is reachable.
#include <libnotify/notify.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "cli/coming.h"
#include "cli/commands.h"
#include "cli/list_file.h"

static constexpr long kDefaultDays = 7;
static constexpr const char* kAppName = "SOLBERIANTUS";
static constexpr const char* kIconName = "solberiantus";  // in the hicolor theme
static constexpr const char* kSummary = "Urodziny";

// Whether the server reads markup in the body; it then gets the names escaped, so that
// none of them can bring in a tag or an entity.
static bool ReadsMarkup(GList* caps) {
  for (GList* cap = caps; cap != nullptr; cap = cap->next)
    if (std::string_view(static_cast<const char*>(cap->data)) == "body-markup") return true;
  return false;
}

namespace {
// libnotify's connection, given up however the sending ends.
struct NotifySession {
  ~NotifySession() { notify_uninit(); }
};
}  // namespace

// Sends the notification. A failure says why no server took it; its status is 0, since
// the reminder is then printed instead.
static Status Notify(const std::vector<std::string>& lines) {
  if (!notify_init(kAppName)) return Failure{exit_status::kOk, "libnotify did not start"};
  NotifySession session;
  // libnotify's own warnings say what the one line below says: kept off standard error.
  g_log_set_handler("libnotify", static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE),
                    [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
  GList* caps = notify_get_server_caps();
  if (caps == nullptr) return Failure{exit_status::kOk, "no notification service is reachable"};
  bool markup = ReadsMarkup(caps);
  g_list_free_full(caps, g_free);

  std::string body;
  for (const std::string& line : lines) {
    if (!body.empty()) body += "\n";
    if (!markup) {
      body += line;
      continue;
    }
    gchar* escaped = g_markup_escape_text(line.data(), static_cast<gssize>(line.size()));
    body += escaped;
    g_free(escaped);
  }
  NotifyNotification* notification = notify_notification_new(kSummary, body.c_str(), kIconName);
  notify_notification_set_hint(notification, "desktop-entry", g_variant_new_string(kIconName));
  GError* error = nullptr;
  bool shown = notify_notification_show(notification, &error);
  g_object_unref(notification);
  if (shown) return Done{};
  std::string why = error != nullptr ? error->message : "the notification was not shown";
  if (error != nullptr) g_error_free(error);
  return Failure{exit_status::kOk, why};
}

Result<int> RunRemind(CommandArgs args) {
  Result<ParsedOptions> options = ParseOptions(args, kComingOptions);
  if (!options) return options.error();
  if (!options->positional.empty())
    return UsageError("remind takes no words, not '" + options->positional[0] + "'");
  Result<ComingQuery> query = MakeComingQuery(*options, kDefaultDays);
  if (!query) return query.error();
  Result<ComingList> list = FindComing(*query);
  if (!list) return list.error();
  if (list->Empty()) return exit_status::kOk;

  Status notified = Notify(ComingLines(*list));
  // A login must never fail for want of a desktop: then the lines are printed instead.
  if (!notified) Warn("no notification (" + notified.error().message + "); the reminder is printed");
  if (!notified || isatty(STDOUT_FILENO) == 1) {
    Status printed = PrintComingLines(*list);
    if (!printed) return printed.error();
  }
  return exit_status::kOk;
}
