// The notification module: the reminder sent through libnotify. Built apart from the
// companion (solberiantus-notify.so) so that only remind loads libnotify and GLib.
#include "cli/reminders/notify_module.h"

#include <libnotify/notify.h>

#include <string_view>

#include "cli/text/translate.h"

namespace {

constexpr const char* kAppName = "SOLBERIANTUS";
constexpr const char* kIconName = "solberiantus";  // in the hicolor theme

// Whether the server reads markup in the body; it then gets the names escaped, so that
// none of them can bring in a tag or an entity.
bool ReadsMarkup(GList* caps) {
  for (GList* cap = caps; cap != nullptr; cap = cap->next)
    if (std::string_view(static_cast<const char*>(cap->data)) == "body-markup") return true;
  return false;
}

// libnotify's connection, given up however the sending ends.
struct NotifySession {
  ~NotifySession() { notify_uninit(); }
};

bool Show(std::span<const std::string> lines, std::string* why) {
  if (!notify_init(kAppName)) {
    *why = _("libnotify did not start");
    return false;
  }
  NotifySession session;
  // libnotify's own warnings say what the companion's one line says: kept off standard error.
  g_log_set_handler(
      "libnotify", static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE),
      [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
  GList* caps = notify_get_server_caps();
  if (caps == nullptr) {
    *why = _("no notification service is reachable");
    return false;
  }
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
  // The summary in the user's language: the companion has bound the text domain.
  NotifyNotification* notification =
      notify_notification_new(_("Birthdays"), body.c_str(), kIconName);
  notify_notification_set_hint(notification, "desktop-entry", g_variant_new_string(kIconName));
  GError* error = nullptr;
  bool shown = notify_notification_show(notification, &error);
  g_object_unref(notification);
  if (shown) return true;
  *why = error != nullptr ? error->message : _("the notification was not shown");
  if (error != nullptr) g_error_free(error);
  return false;
}

constexpr NotifyModule kModule{kNotifyModuleVersion, Show};

}  // namespace

extern "C" __attribute__((visibility("default"))) const NotifyModule* solberiantus_notify_module() {
  return &kModule;
}
