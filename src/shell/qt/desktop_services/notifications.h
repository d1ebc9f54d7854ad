#pragma once

// Desktop notifications for the pages: the `plugin:notification|…` keys of the page namespace
// `notification`. Notifications go to the desktop's notification server
// (org.freedesktop.Notifications on the session bus). The program shows them only for its own
// pages, which the grant limits to the maker's origins, so permission is always granted.
//
// The service keeps what the desktop does not keep for a program (page_api::NotificationBook):
// action types, channels, notifications scheduled for later and those shown now. The server's
// ActionInvoked and NotificationClosed signals arrive on the GUI thread and go to the web views
// whose pages registered a listener, as the page events "notification://action" and
// "notification://closed". Scheduled notifications wait on a thread of the service's own, which
// shows each at its time while the program runs.
//
// Threads: made, shut down and ended on the GUI thread; the commands may be called from any
// thread (command tasks, which may block up to kNotifyTimeout on the server).

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "shell/command_frame.h"
#include "shell/page_api/notification_book.h"

namespace brenvo::shell::qt {

struct DesktopNotification {
  std::string title;
  std::string body;
  // Offered as the notification's buttons where the server shows actions.
  std::vector<page_api::NotificationAction> actions;
  std::uint32_t replaces_id = 0;  // the server id of a notification this one takes the place of
};

// How long a call waits for the notification server.
inline constexpr std::chrono::milliseconds kNotifyTimeout{3000};

// Shows the notification with the application name "Brenvo"; title and body are shown as plain
// text. Where the server offers actions, the action "default" (a click on the notification) comes
// first, then `actions`. `bus_address` names another bus than the session bus. Blocks until the
// server has answered or kNotifyTimeout has passed; may be called from any thread. Gives the
// server's id of the notification.
Result<std::uint32_t> show_desktop_notification(const DesktopNotification& notification,
                                                std::string_view bus_address = {});

// GUI thread: a page event for the pages of one web view.
using NotificationEventSink =
    std::function<void(const std::string& webview, std::string_view event, const nlohmann::json& payload)>;

class NotificationSignals;

class NotificationService {
 public:
  // GUI thread. `bus_address` names another bus than the session bus.
  explicit NotificationService(NotificationEventSink deliver, std::string bus_address = {});
  ~NotificationService();
  NotificationService(const NotificationService&) = delete;
  NotificationService& operator=(const NotificationService&) = delete;

  // GUI thread, once the event loop has ended: nothing scheduled is shown any more and the bus
  // is let go. Later commands are refused.
  void shut_down();

  // The commands of the page namespace `notification`, for a page in web view `webview`, each on
  // the call's JSON arguments, which it reads itself (page_api/notification_options.h).
  using Command = CommandResult (NotificationService::*)(const nlohmann::json& args, const std::string& webview);
  // true / "granted": the program's pages may always show notifications.
  CommandResult is_permission_granted(const nlohmann::json& args, const std::string& webview);
  CommandResult permission_state(const nlohmann::json& args, const std::string& webview);
  // {options}: shows one now or keeps it for its time; answers its id.
  CommandResult notify(const nlohmann::json& args, const std::string& webview);
  CommandResult show(const nlohmann::json& args, const std::string& webview);
  // {notifications}: all checked before the first is shown; answers their ids.
  CommandResult batch(const nlohmann::json& args, const std::string& webview);
  CommandResult get_pending(const nlohmann::json& args, const std::string& webview);
  CommandResult get_active(const nlohmann::json& args, const std::string& webview);
  // {notifications?}: the waiting ones (cancel only) and the shown ones among them go; all without.
  CommandResult cancel(const nlohmann::json& args, const std::string& webview);
  CommandResult remove_active(const nlohmann::json& args, const std::string& webview);
  CommandResult register_action_types(const nlohmann::json& args, const std::string& webview);
  CommandResult create_channel(const nlohmann::json& args, const std::string& webview);
  CommandResult delete_channel(const nlohmann::json& args, const std::string& webview);
  CommandResult list_channels(const nlohmann::json& args, const std::string& webview);
  // {event}: "action" or "closed" reach `webview` from now on.
  CommandResult register_listener(const nlohmann::json& args, const std::string& webview);

  // GUI thread: the server's signals.
  void on_action_invoked(std::uint32_t server_id, const std::string& action);
  void on_closed(std::uint32_t server_id, std::uint32_t reason);

 private:
  struct Bus;

  CommandResult show_one(std::string_view command, const nlohmann::json& args);
  CommandResult close_active(const std::optional<std::vector<page_api::NotificationId>>& ids);
  // Shows an admitted notification now, or keeps it for its time.
  Status show_or_schedule(page_api::PageNotification notification);
  Status show_now(page_api::PageNotification notification);
  void run_schedule(std::stop_token stop);
  void wake_schedule();
  // The bus while the service runs, connected at the first call; null once it has been shut down.
  std::shared_ptr<Bus> bus();

  NotificationEventSink deliver_;
  page_api::NotificationBook book_;
  std::string bus_address_;
  std::mutex bus_mutex_;  // guards bus_ and bus_ended_
  std::shared_ptr<Bus> bus_;
  bool bus_ended_ = false;
  std::unique_ptr<NotificationSignals> signals_;

  std::mutex schedule_mutex_;  // guards schedule_changes_
  std::condition_variable_any schedule_changed_;
  std::uint64_t schedule_changes_ = 0;
  bool schedule_ended_ = false;  // guarded by schedule_mutex_
  std::jthread scheduler_;       // guarded by schedule_mutex_; started with the first scheduled one
};

}  // namespace brenvo::shell::qt
