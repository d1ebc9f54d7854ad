/*
 * Shows desktop notifications over D-Bus and answers the page's notification commands.
 * handle_notification_command strips the key prefix, gives fixed answers to the permission and
 * listing queries, and sends notify or show through notify. notify validates the options, then
 * calls show_desktop_notification. That call opens a connection, asks the server for its
 * capabilities, escapes the body when the server reads markup, and sends Notify. Each of those bus
 * calls blocks for up to kNotifyTimeout.
 */
#include "shell/qt/services/notifications.h"

#include <atomic>

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QStringList>
#include <QVariantMap>

#include "formats/json.h"
#include "shell/page_call.h"

namespace brenvo::shell::qt {
namespace {

using nlohmann::json;

// Keys must start with this prefix to be handled; the rest of the key is the command name.
constexpr std::string_view kNotificationKeyPrefix = "plugin:notification|";
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

// The server reads the body as markup when it says so; then the page's text is escaped.
QString body_markup_escaped(const QString& text) { return text.toHtmlEscaped(); }

// With an empty address this wraps the shared session bus; otherwise it opens a private connection
// under a fresh name, and the destructor disconnects it. The atomic counter gives each connection
// a distinct name, "brenvo-notifications-0", "-1" and so on, so calls running at once on different
// threads do not reuse the same connection name.
class BusConnection {
 public:
  explicit BusConnection(std::string_view address) {
    if (address.empty()) {
      bus_ = QDBusConnection::sessionBus();
      return;
    }
    static std::atomic<int> next_id{0};
    name_ = QStringLiteral("brenvo-notifications-%1").arg(next_id++);
    bus_ = QDBusConnection::connectToBus(
        QString::fromUtf8(address.data(), static_cast<qsizetype>(address.size())), name_);
  }
  ~BusConnection() {
    if (!name_.isEmpty()) QDBusConnection::disconnectFromBus(name_);
  }
  BusConnection(const BusConnection&) = delete;
  BusConnection& operator=(const BusConnection&) = delete;
  QDBusConnection& bus() { return bus_; }

 private:
  QString name_;
  // Starts with an empty-name connection; the constructor always replaces it.
  QDBusConnection bus_{QString()};
};

// Blocks the calling thread; the timeout is passed as whole milliseconds, 3000 with
// kNotifyTimeout.
QDBusMessage call(QDBusConnection& bus, const QString& method, const QList<QVariant>& arguments = {}) {
  QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
  message.setArguments(arguments);
  return bus.call(message, QDBus::Block, static_cast<int>(kNotifyTimeout.count()));
}

std::string failure_text(const QDBusMessage& reply) {
  return "Couldn't show the notification: " + reply.errorMessage().toStdString() + " (" +
         reply.errorName().toStdString() + ")";
}

// The text under `key` of the notification options; "" when absent.
Result<std::string> text_option(const json& options, const char* key, std::string_view command) {
  const auto it = options.find(key);
  // An absent or null entry reads as empty, so a notification may give only a title or only a
  // body.
  if (it == options.end() || it->is_null()) return std::string();
  if (!it->is_string()) {
    return fail("invalid args `options` for command `" + std::string(command) + "`: invalid type for `" +
                key + "`: " + formats::describe_json_value(*it) + ", expected a string");
  }
  return it->get<std::string>();
}

CommandResult notify(std::string_view command, const json& args) {
  // The page namespace sends {options: {title, body, ...}}; a flat object is read the same way.
  const json* options = &args;
  if (args.is_object()) {
    if (const auto it = args.find("options"); it != args.end() && it->is_object()) options = &*it;
  }
  if (!options->is_object()) {
    return fail_command("invalid args `options` for command `" + std::string(command) +
                           "`: invalid type: " + formats::describe_json_value(*options) + ", expected a map");
  }
  auto title = text_option(*options, "title", command);
  if (!title) return fail_command(std::move(title).error());
  auto body = text_option(*options, "body", command);
  if (!body) return fail_command(std::move(body).error());
  // Both empty is refused, for example {} or {"title":""}.
  if (title->empty() && body->empty()) return fail_command("A notification needs a title or a body");
  auto shown = show_desktop_notification({std::move(*title), std::move(*body)});
  if (!shown) return fail_command(std::move(shown).error());
  // "null" is the JSON text of the success answer.
  return CommandResult("null");
}

}  // namespace

Status show_desktop_notification(const DesktopNotification& notification, std::string_view bus_address) {
  BusConnection connection(bus_address);
  QDBusConnection& bus = connection.bus();
  if (!bus.isConnected()) {
    std::string text = "Notifications are not available: there is no session bus";
    // The bus's last error is appended only when it holds one.
    if (const QDBusError error = bus.lastError(); error.isValid()) {
      text += " (" + error.message().toStdString() + ")";
    }
    return fail(std::move(text));
  }

  const QDBusMessage capabilities = call(bus, QStringLiteral("GetCapabilities"));
  if (capabilities.type() != QDBusMessage::ReplyMessage) {
    // ServiceUnknown means nothing owns the notification name, so it gets its own message instead
    // of the raw error text.
    if (capabilities.errorName() == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")) {
      return fail("Notifications are not available: no notification server runs on the session bus");
    }
    return fail(failure_text(capabilities));
  }
  // The body is treated as markup only when the first reply argument is a string list containing
  // "body-markup".
  const bool markup = !capabilities.arguments().isEmpty() &&
                      capabilities.arguments().front().toStringList().contains(QStringLiteral("body-markup"));

  QString body = QString::fromStdString(notification.body);
  if (markup) body = body_markup_escaped(body);
  // The arguments follow the Notify signature: application name, replaces_id 0 for a new
  // notification, no icon, title, body, no actions, no hints, and expire_timeout -1, which leaves
  // the duration to the server.
  const QDBusMessage reply = call(bus, QStringLiteral("Notify"),
                                  {QStringLiteral("Brenvo"), QVariant::fromValue(0u), QString(),
                                   QString::fromStdString(notification.title), body, QStringList(),
                                   QVariantMap(), QVariant::fromValue(-1)});
  // The id in the reply is not read; any reply message counts as shown.
  if (reply.type() != QDBusMessage::ReplyMessage) return fail(failure_text(reply));
  return {};
}

std::optional<CommandResult> handle_notification_command(std::string_view key, const nlohmann::json& args) {
  // Keys of other components return nothing, so the caller can try other handlers.
  if (!key.starts_with(kNotificationKeyPrefix)) return std::nullopt;
  const std::string_view command = key.substr(kNotificationKeyPrefix.size());
  if (command == "is_permission_granted") return CommandResult("true");
  // All permission queries answer "granted" as JSON text.
  if (command == "request_permission" || command == "permission_state" || command == "check_permissions") {
    return CommandResult("\"granted\"");
  }
  if (command == "notify" || command == "show") return notify(command, args);
  // Nothing is scheduled for later, and shown notifications belong to the desktop's server.
  if (command == "get_pending" || command == "get_active") return CommandResult("[]");
  // Any other command under the prefix is refused by its full key.
  return fail_command(not_available_text(key));
}

}  // namespace brenvo::shell::qt
