#pragma once

// Desktop notifications for the pages: the `plugin:notification|…` keys of the page namespace
// `notification`. Notifications go to the desktop's notification server
// (org.freedesktop.Notifications on the session bus). The program shows them only for its own
// pages, which the grant limits to the maker's origins, so permission is always granted.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "shell/command_frame.h"

namespace brenvo::shell::qt {

struct DesktopNotification {
  std::string title;
  std::string body;
};

// How long a notify call waits for the notification server.
inline constexpr std::chrono::milliseconds kNotifyTimeout{3000};

// Shows the notification with the application name "Brenvo"; title and body are shown as plain
// text. `bus_address` names another bus than the session bus. Blocks until the server has
// answered or kNotifyTimeout has passed; may be called from any thread.
Status show_desktop_notification(const DesktopNotification& notification, std::string_view bus_address = {});

// Answers the `plugin:notification|…` keys; nothing for keys of other components.
std::optional<CommandResult> handle_notification_command(std::string_view key, const nlohmann::json& args);

}  // namespace brenvo::shell::qt
