#pragma once

// The notification bookkeeping of the page API, kept while the program runs: the action types
// and channels pages have registered, the notifications scheduled for later (pending), those the
// desktop shows now (active, by the page's id and the desktop server's id), and the web views
// whose listeners hear actions and closings. Desktops keep none of this for a program, so the
// shell does; nothing of it outlives the run.
//
// Times are milliseconds since 1970 (UTC), handed in by the caller. Thread-safe: one lock around
// all tables; nothing is called back under it.

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "shell/page_api/notification_options.h"

namespace brenvo::shell::page_api {

// How many notifications are kept waiting, and how many shown ones are remembered (the oldest
// is forgotten first, for desktops that never report a closing).
inline constexpr std::size_t kMaxPendingNotifications = 256;
inline constexpr std::size_t kMaxActiveNotifications = 256;

using ServerNotificationId = std::uint32_t;

struct ActiveNotification {
  PageNotification notification;  // its id is set
  ServerNotificationId server_id = 0;
};

class NotificationBook {
 public:
  // ---- action types and channels ----
  // Adds the types; one of the same id is replaced.
  void register_action_types(std::vector<NotificationActionType> types);
  std::optional<NotificationActionType> action_type(std::string_view id) const;
  // Adds the channel, or replaces the one of the same id.
  void put_channel(NotificationChannel channel);
  Status delete_channel(std::string_view id);
  // In the order they were first created.
  std::vector<NotificationChannel> channels() const;

  // Checks what the notification names (its action type and channel) and gives it an id when it
  // has none: the lowest from 1 up that no pending, active or admitted notification holds. The
  // id stays reserved until the notification is scheduled, shown or released.
  Result<PageNotification> admit(PageNotification notification);
  // An admitted notification that could not be shown gives its id back.
  void release(NotificationId id);

  // ---- pending ----
  // Keeps a notification with a schedule until its time; one of the same id is replaced.
  Status schedule(PageNotification notification);
  // Takes out the pending notifications whose time is at or before `now_ms`, earliest first.
  std::vector<PageNotification> take_due(std::int64_t now_ms);
  // The time of the earliest pending notification.
  std::optional<std::int64_t> next_due() const;
  // Earliest first.
  std::vector<PageNotification> pending() const;

  // ---- active ----
  // The desktop shows the notification under `server_id`.
  void shown(PageNotification notification, ServerNotificationId server_id);
  // The server id a notification of this id is shown under, for the desktop to replace it.
  std::optional<ServerNotificationId> server_id_of(NotificationId id) const;
  // The notification the desktop shows under `server_id` (other programs' ids are unknown here).
  std::optional<PageNotification> find_shown(ServerNotificationId server_id) const;
  // The desktop has closed it: it is no longer active.
  std::optional<PageNotification> closed(ServerNotificationId server_id);
  // In the order they were shown.
  std::vector<PageNotification> active() const;

  // Drops the pending notifications of `ids` (all when none); returns how many went.
  std::size_t drop_pending(const std::optional<std::vector<NotificationId>>& ids);
  // Takes the active notifications of `ids` (all when none) out of the table; the caller closes
  // them on the desktop by the server ids returned.
  std::vector<ServerNotificationId> take_active(const std::optional<std::vector<NotificationId>>& ids);

  // ---- listeners ----
  void add_listener(NotificationListener kind, std::string webview);
  // The web views that registered for `kind`, in label order.
  std::vector<std::string> listeners(NotificationListener kind) const;

 private:
  bool id_in_use(NotificationId id) const;  // under the lock
  void unreserve(NotificationId id);        // under the lock

  mutable std::mutex mutex_;
  std::map<std::string, NotificationActionType, std::less<>> action_types_;
  std::vector<NotificationChannel> channels_;
  std::vector<PageNotification> pending_;       // by time, then by arrival
  std::vector<ActiveNotification> active_;      // by the time they were shown
  std::multiset<NotificationId> reserved_;      // admitted, not yet scheduled or shown
  std::set<std::string, std::less<>> action_listeners_;
  std::set<std::string, std::less<>> closed_listeners_;
};

}  // namespace brenvo::shell::page_api
