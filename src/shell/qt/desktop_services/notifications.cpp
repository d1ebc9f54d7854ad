/*
 * Shows the pages' notifications through the desktop's notification server over D-Bus and keeps
 * its own record of them in `book_`. A command reads its arguments and admits each notification
 * into the book, which gives it its id. `show_or_schedule` then either schedules it and wakes the
 * scheduler thread, or shows it at once through `show_now`. `show_now` reaches the bus lazily
 * through `bus()` and sends GetCapabilities, then Notify, and records the server's id in the book.
 * The server's signals come back through `NotificationSignals` on the GUI thread, are matched
 * against the book and are sent to the web views with listeners. `shut_down` must stop the
 * scheduler before it drops the bus and the signal receiver.
 */
#include "shell/qt/desktop_services/notifications.h"

#include <algorithm>
#include <atomic>
#include <iostream>

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>
#include <QVariantMap>


namespace brenvo::shell::qt {

using nlohmann::json;
namespace page_api = shell::page_api;

// Hands the server's signals to the service, on the thread it lives on (the GUI thread).
class NotificationSignals final : public QObject {
  Q_OBJECT
 public:
  // Holds only a reference; the service owns this object through `signals_` and destroys it in
  // `shut_down`, so the service outlives it.
  explicit NotificationSignals(NotificationService& service) : service_(service) {}

 public slots:
  // The action key arrives as a QString and is handed on as UTF-8 text.
  void action_invoked(uint id, const QString& action) { service_.on_action_invoked(id, action.toStdString()); }
  void closed(uint id, uint reason) { service_.on_closed(id, reason); }

 private:
  NotificationService& service_;
};

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// The installed icon's theme name, and the desktop entry's name without ".desktop".
const QString kIconName = QStringLiteral("brenvo");
const QString kDesktopEntry = QStringLiteral("brenvo");
// The action key the protocol reserves for a click on the notification itself.
constexpr const char* kDefaultAction = "default";

// The server reads the body as markup when it says so; then the page's text is escaped.
QString body_markup_escaped(const QString& text) { return text.toHtmlEscaped(); }

// An empty address gives the shared session bus and leaves `name` empty, so no caller disconnects
// it. Any other address opens a private connection under a fresh name, so two connections to one
// address never share a name. The first is "brenvo-notifications-0", the next
// "brenvo-notifications-1". The caller must pass `name` to disconnectFromBus when done.
QDBusConnection connect_bus(std::string_view address, QString& name) {
  if (address.empty()) return QDBusConnection::sessionBus();
  static std::atomic<int> next_id{0};
  name = QStringLiteral("brenvo-notifications-%1").arg(next_id++);
  return QDBusConnection::connectToBus(QString::fromUtf8(address.data(), static_cast<qsizetype>(address.size())),
                                       name);
}

// Blocks the calling thread for at most kNotifyTimeout (3000 ms). A timeout or D-Bus error comes
// back as a message whose type is not ReplyMessage, which callers check.
QDBusMessage call(QDBusConnection& bus, const QString& method, const QList<QVariant>& arguments = {}) {
  QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
  message.setArguments(arguments);
  return bus.call(message, QDBus::Block, static_cast<int>(kNotifyTimeout.count()));
}

// Formats as "message (error.name)" for the texts given to pages.
std::string error_detail(const QDBusMessage& reply) {
  return reply.errorMessage().toStdString() + " (" + reply.errorName().toStdString() + ")";
}

std::string failure_text(const QDBusMessage& reply) { return "Couldn't show the notification: " + error_detail(reply); }

// A connection that failed to open is reported here rather than by each call; the bus error's
// message is added when one is set.
Status check_connected(QDBusConnection& bus) {
  if (bus.isConnected()) return {};
  std::string text = "Notifications are not available: there is no session bus";
  if (const QDBusError error = bus.lastError(); error.isValid()) text += " (" + error.message().toStdString() + ")";
  return fail(std::move(text));
}

// Asks for the capabilities first so the body escaping and the action list match what this server
// supports. ServiceUnknown is singled out because it means no notification server is running, not
// that a call failed.
Result<std::uint32_t> show_on(QDBusConnection& bus, const DesktopNotification& notification) {
  BRENVO_TRY_STATUS(check_connected(bus));
  const QDBusMessage capabilities = call(bus, QStringLiteral("GetCapabilities"));
  if (capabilities.type() != QDBusMessage::ReplyMessage) {
    if (capabilities.errorName() == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")) {
      return fail("Notifications are not available: no notification server runs on the session bus");
    }
    return fail(failure_text(capabilities));
  }
  // A reply without arguments counts as no capabilities, so the body is sent unescaped and no
  // actions are sent.
  const QStringList offered = capabilities.arguments().isEmpty() ? QStringList()
                                                                  : capabilities.arguments().front().toStringList();

  QString body = QString::fromStdString(notification.body);
  // With markup on, a body such as "a < b" is sent as "a &lt; b" so the page's text shows as
  // written.
  if (offered.contains(QStringLiteral("body-markup"))) body = body_markup_escaped(body);
  // Key and label pairs; a server without actions would show none of them.
  QStringList actions;
  if (offered.contains(QStringLiteral("actions"))) {
    // A page action with the key "default" replaces the added "Open" pair. For example, actions
    // [{reply, Reply}] are sent as ["default", "Open", "reply", "Reply"].
    const bool own_default = std::any_of(notification.actions.begin(), notification.actions.end(),
                                         [](const page_api::NotificationAction& a) { return a.id == kDefaultAction; });
    if (!own_default) actions << QString::fromLatin1(kDefaultAction) << QStringLiteral("Open");
    for (const page_api::NotificationAction& action : notification.actions) {
      actions << QString::fromStdString(action.id) << QString::fromStdString(action.title);
    }
  }
  // The icon by its theme name and the desktop entry it belongs to, so the server shows the
  // program's own icon and can group its notifications with it.
  const QVariantMap hints{{QStringLiteral("desktop-entry"), kDesktopEntry}};
  // Arguments follow Notify's order: app name, replaced id (0 gives a new notification), icon,
  // summary, body, actions, hints, and an expiry of -1, which leaves the timeout to the server.
  const QDBusMessage reply = call(bus, QStringLiteral("Notify"),
                                  {QStringLiteral("Brenvo"), QVariant::fromValue(notification.replaces_id), kIconName,
                                   QString::fromStdString(notification.title), body, actions, hints,
                                   QVariant::fromValue(-1)});
  if (reply.type() != QDBusMessage::ReplyMessage) return fail(failure_text(reply));
  // The id is the only link from later signals back to this notification, so a reply without one
  // is a failure.
  if (reply.arguments().isEmpty()) return fail("Couldn't show the notification: the server gave no id");
  return reply.arguments().front().toUInt();
}

// Wall-clock milliseconds since the epoch. Scheduled `at_ms` times are compared on this same
// scale, so a change of the system clock moves when they fall due.
std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Codes outside 1 to 3 become "undefined".
std::string closed_reason(std::uint32_t reason) {
  switch (reason) {
    case 1:
      return "expired";
    case 2:
      return "dismissed";
    case 3:
      return "closed";
    default:
      return "undefined";
  }
}

// Each notification's JSON form comes from page_api, so get_pending and get_active answer in the
// same shape as event payloads.
json notification_list(const std::vector<page_api::PageNotification>& notifications) {
  json list = json::array();
  for (const auto& notification : notifications) list.push_back(page_api::notification_json(notification));
  return list;
}

}  // namespace

// `name` must be declared before `connection`. The initializer of `connection` calls connect_bus,
// which writes into `name`, and that needs `name` already constructed.
struct NotificationService::Bus {
  explicit Bus(std::string_view address) : connection(connect_bus(address, name)) {}
  // Only a private connection has a name; the shared session bus is never disconnected here.
  ~Bus() {
    if (!name.isEmpty()) QDBusConnection::disconnectFromBus(name);
  }
  QString name;
  QDBusConnection connection;
};

// Opens its own connection for this one call and closes it again; it takes no part in the
// service's shared bus, book or signals.
Result<std::uint32_t> show_desktop_notification(const DesktopNotification& notification, std::string_view bus_address) {
  QString name;
  QDBusConnection bus = connect_bus(bus_address, name);
  auto shown = show_on(bus, notification);
  if (!name.isEmpty()) QDBusConnection::disconnectFromBus(name);
  return shown;
}

// No bus connection yet; `signals_` is made here on the GUI thread, so its slots run there.
NotificationService::NotificationService(NotificationEventSink deliver, std::string bus_address)
    : deliver_(std::move(deliver)),
      bus_address_(std::move(bus_address)),
      signals_(std::make_unique<NotificationSignals>(*this)) {}

NotificationService::~NotificationService() { shut_down(); }

// Safe to call twice: the second call finds no scheduler to join and resets already-null pointers.
// The destructor calls it too.
void NotificationService::shut_down() {
  std::jthread scheduler;
  {
    std::lock_guard lock(schedule_mutex_);
    schedule_ended_ = true;
    // The thread is moved out under the lock and joined outside it, because run_schedule needs
    // schedule_mutex_ to wake up and end. Setting `schedule_ended_` in the same locked step stops
    // wake_schedule from starting a new thread.
    scheduler = std::move(scheduler_);
  }
  if (scheduler.joinable()) {
    scheduler.request_stop();
    wake_schedule();
    scheduler.join();
  }
  std::lock_guard lock(bus_mutex_);
  bus_ended_ = true;
  // The receiver goes after the bus, so no further signal can be routed to it through this
  // connection.
  bus_.reset();  // a command still on the bus holds it until its call returns
  signals_.reset();
}

// The bus is reached when the first notification needs it, not at start-up: most runs show
// none, and connecting costs the start of the program its time.
std::shared_ptr<NotificationService::Bus> NotificationService::bus() {
  std::lock_guard lock(bus_mutex_);
  // A connection that failed to open is still stored and is not retried; later shows fail in
  // check_connected. After shut_down, `bus_` is null and stays null.
  if (bus_ || bus_ended_) return bus_;
  bus_ = std::make_shared<Bus>(bus_address_);
  QDBusConnection& bus = bus_->connection;
  if (bus.isConnected()) {
    // By the service's name: only signals of the notification server come in, and a server that
    // starts later is heard too. They reach the receiver on the GUI thread, where it lives.
    bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), signals_.get(),
                SLOT(action_invoked(uint, QString)));
    bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), signals_.get(),
                SLOT(closed(uint, uint)));
  }
  return bus_;
}

// ---- scheduled notifications ----

void NotificationService::wake_schedule() {
  {
    std::lock_guard lock(schedule_mutex_);
    // The counter, not a flag, lets a waiter tell that any change happened since it last looked,
    // even one made while it was busy showing.
    ++schedule_changes_;
    // The thread that waits for scheduled times starts with the first of them.
    if (!scheduler_.joinable() && !schedule_ended_ && book_.next_due()) {
      scheduler_ = std::jthread([this](std::stop_token stop) { run_schedule(std::move(stop)); });
    }
  }
  schedule_changed_.notify_all();
}

// Each pass snapshots the change counter and sleeps until a change, a stop or the next due time,
// then looks at the book again. A notification due in three hours is waited for in 60-second
// steps, each followed by a fresh look at the clock.
void NotificationService::run_schedule(std::stop_token stop) {
  std::unique_lock lock(schedule_mutex_);
  while (!stop.stop_requested()) {
    const std::uint64_t seen = schedule_changes_;
    const auto changed = [&] { return schedule_changes_ != seen; };
    const std::optional<std::int64_t> next = book_.next_due();
    if (!next) {
      schedule_changed_.wait(lock, stop, changed);
      continue;
    }
    const std::int64_t wait_ms = *next - now_ms();
    if (wait_ms > 0) {
      // Waits in spans of at most a minute, so a change of the system clock is noticed.
      schedule_changed_.wait_for(lock, stop, std::chrono::milliseconds(std::min<std::int64_t>(wait_ms, 60000)),
                                 changed);
      continue;
    }
    // `take_due` removes the due notifications from the waiting list. The lock is released while
    // they are shown, because each show may block up to 3 s and wake_schedule needs the lock
    // meanwhile.
    std::vector<page_api::PageNotification> due = book_.take_due(now_ms());
    lock.unlock();
    for (page_api::PageNotification& notification : due) {
      // Once a stop is requested, the taken notifications not yet shown are not shown.
      if (stop.stop_requested()) break;
      // The id is read before the notification is moved, for the log line.
      const page_api::NotificationId id = *notification.id;
      if (Status shown = show_now(std::move(notification)); !shown) {
        std::cerr << "Brenvo: scheduled notification " << id << " was not shown: " << shown.error() << std::endl;
      }
    }
    lock.lock();
  }
}

Status NotificationService::show_or_schedule(page_api::PageNotification notification) {
  // Only a time still in the future is kept; a missing time or a past one falls through to an
  // immediate show.
  if (notification.at_ms && *notification.at_ms > now_ms()) {
    BRENVO_TRY_STATUS(book_.schedule(std::move(notification)));
    wake_schedule();
    return {};
  }
  notification.at_ms.reset();  // a time already past: shown at once
  // Shown now, it takes the place of one of its id that was still waiting.
  if (book_.drop_pending(std::vector{*notification.id}) > 0) wake_schedule();
  return show_now(std::move(notification));
}

// The action buttons are looked up now, not when the notification was admitted. An id that is
// already on screen passes its server id, so the server replaces that notification instead of
// adding a second one. Every failure releases the id from the book; success records the server id
// that signals will carry.
Status NotificationService::show_now(page_api::PageNotification notification) {
  const page_api::NotificationId id = *notification.id;
  DesktopNotification desktop{notification.title, notification.body, {}, 0};
  if (!notification.action_type_id.empty()) {
    // The type may have been registered anew since; a type dropped since leaves no buttons.
    if (auto type = book_.action_type(notification.action_type_id)) desktop.actions = std::move(type->actions);
  }
  desktop.replaces_id = book_.server_id_of(id).value_or(0);
  const std::shared_ptr<Bus> bus = this->bus();
  if (!bus) {
    book_.release(id);
    return fail("Notifications have ended: the program is closing");
  }
  auto server_id = show_on(bus->connection, desktop);
  if (!server_id) {
    book_.release(id);
    return fail(std::move(server_id).error());
  }
  book_.shown(std::move(notification), *server_id);
  return {};
}

// ---- commands ----

CommandResult NotificationService::show_one(std::string_view command, const json& args) {
  // `admit` gives back the notification with its id set, which is why the id can be read straight
  // after it.
  BRENVO_TRY(page_api::PageNotification read, page_api::read_notification_args(args, command));
  BRENVO_TRY(page_api::PageNotification admitted, book_.admit(std::move(read)));
  const page_api::NotificationId id = *admitted.id;
  BRENVO_TRY_STATUS(show_or_schedule(std::move(admitted)));
  return to_json_text(id);
}

// Admission is all or nothing: one refused notification releases the ones admitted before it.
// Showing is not: those already shown or scheduled stay. A failure at index 2 of 5 releases the
// last two and reports "Notification 3 of 5 was not shown (2 were)".
CommandResult NotificationService::batch(const json& args, const std::string&) {
  BRENVO_TRY(std::vector<page_api::PageNotification> read, page_api::read_notification_batch(args));
  // Every notification is checked before the first is shown.
  std::vector<page_api::PageNotification> admitted;
  for (page_api::PageNotification& notification : read) {
    auto checked = book_.admit(std::move(notification));
    if (!checked) {
      for (const auto& earlier : admitted) book_.release(*earlier.id);
      return fail_command(std::move(checked).error());
    }
    admitted.push_back(std::move(*checked));
  }
  json ids = json::array();
  for (std::size_t i = 0; i < admitted.size(); ++i) {
    const page_api::NotificationId id = *admitted[i].id;
    if (Status done = show_or_schedule(std::move(admitted[i])); !done) {
      for (std::size_t rest = i + 1; rest < admitted.size(); ++rest) book_.release(*admitted[rest].id);
      return fail_command("Notification " + std::to_string(i + 1) + " of " + std::to_string(admitted.size()) +
                             " was not shown (" + std::to_string(i) + " were): " + done.error());
    }
    ids.push_back(id);
  }
  return to_json_text(ids);
}

// `take_active` removes the entries before the server is asked to close them. After shut_down,
// with no bus, they are forgotten without telling the server. Only the first failed close is
// described.
CommandResult NotificationService::close_active(const std::optional<std::vector<page_api::NotificationId>>& ids) {
  const std::vector<page_api::ServerNotificationId> server_ids = book_.take_active(ids);
  const std::shared_ptr<Bus> bus = this->bus();
  if (server_ids.empty() || !bus) return null_body();
  // Taken out of the table first: the server's NotificationClosed for these reaches no page.
  std::string failures;
  for (const page_api::ServerNotificationId server_id : server_ids) {
    const QDBusMessage reply = call(bus->connection, QStringLiteral("CloseNotification"), {QVariant::fromValue(server_id)});
    if (reply.type() != QDBusMessage::ReplyMessage && failures.empty()) failures = error_detail(reply);
  }
  if (!failures.empty()) return fail_command("Couldn't close every notification on the desktop: " + failures);
  return null_body();
}

// Fixed answers with no check, as the header's permission note says.
CommandResult NotificationService::is_permission_granted(const json&, const std::string&) {
  return CommandResult("true");
}

CommandResult NotificationService::permission_state(const json&, const std::string&) {
  return CommandResult("\"granted\"");
}

CommandResult NotificationService::notify(const json& args, const std::string&) { return show_one("notify", args); }

CommandResult NotificationService::show(const json& args, const std::string&) { return show_one("show", args); }

CommandResult NotificationService::get_pending(const json&, const std::string&) {
  return to_json_text(notification_list(book_.pending()));
}

CommandResult NotificationService::get_active(const json&, const std::string&) {
  return to_json_text(notification_list(book_.active()));
}

// Waiting ones are dropped first, so the scheduler cannot show one of them while the shown ones
// are being closed. Without ids, every notification goes.
CommandResult NotificationService::cancel(const json& args, const std::string&) {
  BRENVO_TRY(const auto ids, page_api::read_notification_ids(args, "cancel"));
  if (book_.drop_pending(ids) > 0) wake_schedule();
  return close_active(ids);
}

CommandResult NotificationService::remove_active(const json& args, const std::string&) {
  BRENVO_TRY(const auto ids, page_api::read_notification_ids(args, "remove_active"));
  return close_active(ids);
}

CommandResult NotificationService::register_action_types(const json& args, const std::string&) {
  BRENVO_TRY(auto types, page_api::read_action_types(args));
  book_.register_action_types(std::move(types));
  return null_body();
}

CommandResult NotificationService::create_channel(const json& args, const std::string&) {
  BRENVO_TRY(auto channel, page_api::read_channel(args));
  book_.put_channel(std::move(channel));
  return null_body();
}

CommandResult NotificationService::delete_channel(const json& args, const std::string&) {
  BRENVO_TRY(const std::string id, page_api::read_channel_id(args));
  BRENVO_TRY_STATUS(book_.delete_channel(id));
  return null_body();
}

CommandResult NotificationService::list_channels(const json&, const std::string&) {
  json list = json::array();
  for (const auto& channel : book_.channels()) list.push_back(page_api::channel_json(channel));
  return to_json_text(list);
}

CommandResult NotificationService::register_listener(const json& args, const std::string& webview) {
  BRENVO_TRY(const page_api::NotificationListener kind, page_api::read_listener(args));
  book_.add_listener(kind, webview);
  return null_body();
}

// ---- the server's signals ----

void NotificationService::on_action_invoked(std::uint32_t server_id, const std::string& action) {
  // The server announces every program's notifications; only this program's are known here.
  const auto notification = book_.find_shown(server_id);
  // `find_shown` leaves the entry in place, so a notification can report several actions before it
  // closes.
  if (!notification) return;
  const json payload = {{"actionId", action}, {"notification", page_api::notification_json(*notification)}};
  for (const std::string& webview : book_.listeners(page_api::NotificationListener::Action)) {
    deliver_(webview, page_api::kNotificationActionEvent, payload);
  }
}

void NotificationService::on_closed(std::uint32_t server_id, std::uint32_t reason) {
  // `closed` removes the entry, so a later signal for the same server id finds nothing and is
  // ignored. Ids taken out by close_active end here the same way.
  const auto notification = book_.closed(server_id);
  if (!notification) return;
  const json payload = {{"reason", closed_reason(reason)}, {"notification", page_api::notification_json(*notification)}};
  for (const std::string& webview : book_.listeners(page_api::NotificationListener::Closed)) {
    deliver_(webview, page_api::kNotificationClosedEvent, payload);
  }
}

}  // namespace brenvo::shell::qt

#include "notifications.moc"
