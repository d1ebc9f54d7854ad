#pragma once

// The arguments of the page's notification commands, read and checked: notifications (title,
// body, action type, channel, schedule, extra data), lists of notification ids, action types,
// channels and listener kinds, and the JSON form in which notifications go back to the page.
// Pure functions of their input; callable from any thread.
//
// Every failure is the complete text the page gets, naming the command and the argument.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.h"

namespace brenvo::shell::page_api {

using NotificationId = std::int32_t;

// One notification as a page asks for it.
struct PageNotification {
  std::optional<NotificationId> id;  // none: the shell picks a free one
  std::string title;
  std::string body;
  std::string action_type_id;           // empty: no actions of the page's own
  std::string channel_id;               // empty: no channel
  std::optional<std::int64_t> at_ms;    // shown at this time (ms since 1970, UTC); none: at once
  nlohmann::json extra;                 // the page's own data, handed back as it came; null when none
};

struct NotificationAction {
  std::string id;     // the key the desktop reports when the user picks it
  std::string title;  // the button's text
};

struct NotificationActionType {
  std::string id;
  std::vector<NotificationAction> actions;
};

struct NotificationChannel {
  std::string id;
  std::string name;
  std::string description;
  int importance = 3;                 // 0 (none) to 5 (highest)
  std::optional<int> visibility;      // -1 secret, 0 private, 1 public
};

// What a page's listener hears: the user picked an action (or clicked the notification, the
// action "default"), or a notification was closed.
enum class NotificationListener { Action, Closed };

// The page event each kind of listener hears.
inline constexpr std::string_view kNotificationActionEvent = "notification://action";
inline constexpr std::string_view kNotificationClosedEvent = "notification://closed";

// The notification of a notify or show call: {options: {...}}, or the options object itself.
Result<PageNotification> read_notification_args(const nlohmann::json& args, std::string_view command);
// The notifications of a batch call: {notifications: [options, ...]}, at least one.
Result<std::vector<PageNotification>> read_notification_batch(const nlohmann::json& args);
// The ids of a cancel or remove_active call: {notifications: [id or {id}, ...]}; none (the key
// absent or null) means every notification.
Result<std::optional<std::vector<NotificationId>>> read_notification_ids(const nlohmann::json& args,
                                                                        std::string_view command);
// {types: [{id, actions: [{id, title}, ...]}, ...]}.
Result<std::vector<NotificationActionType>> read_action_types(const nlohmann::json& args);
// {id, name, description?, importance?, visibility?}.
Result<NotificationChannel> read_channel(const nlohmann::json& args);
// {id} of delete_channel.
Result<std::string> read_channel_id(const nlohmann::json& args);
// {event: "action" | "closed"} of register_listener.
Result<NotificationListener> read_listener(const nlohmann::json& args);

// The forms the page gets back.
nlohmann::json notification_json(const PageNotification& notification);
nlohmann::json channel_json(const NotificationChannel& channel);

}  // namespace brenvo::shell::page_api
