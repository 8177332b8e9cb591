// What the companion and its notification module (solberiantus-notify.so, which alone
// links libnotify and GLib) pass between them; built together, so C++ types cross.
#pragma once

#include <cstdint>
#include <span>
#include <string>

constexpr uint32_t kNotifyModuleVersion = 1;
constexpr const char* kNotifyModuleFile = "solberiantus-notify.so";
constexpr const char* kNotifyModuleEntry = "solberiantus_notify_module";

struct NotifyModule {
  uint32_t version;
  // One desktop notification with the lines as its body (escaped for a server that reads
  // markup). False with *why when no server took it.
  bool (*show)(std::span<const std::string> lines, std::string* why);
};
