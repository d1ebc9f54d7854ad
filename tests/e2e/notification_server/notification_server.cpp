// A desktop notification server for the end-to-end tests, on the session bus it is started with.
// It offers body text and actions, writes each call it gets as one JSON line to standard output
// ({"ready": true} once it owns the service name), and takes orders on standard input, one a line:
//   invoke <id> <action>    the user picked an action (ActionInvoked)
//   close <id> <reason>     the notification was closed (NotificationClosed)
// CloseNotification is answered and announced with reason 3, as desktops do. Started with
// "--silent", it takes every call and answers none: a server that hangs.

#include <cstdio>
#include <iostream>
#include <string>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QStringList>
#include <unistd.h>

namespace {

const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

void write_line(const QJsonObject& object) {
  std::cout << QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString() << std::endl;
}

void announce(const char* signal, const QList<QVariant>& arguments) {
  QDBusMessage message = QDBusMessage::createSignal(kPath, kInterface, QString::fromLatin1(signal));
  message.setArguments(arguments);
  QDBusConnection::sessionBus().send(message);
}

class Server final : public QDBusVirtualObject {
 public:
  QString introspect(const QString&) const override { return {}; }
  explicit Server(bool silent) : silent_(silent) {}

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    const QString member = message.member();
    if (silent_) {
      write_line({{"call", member}, {"unanswered", true}});
      return true;
    }
    if (member == QLatin1String("GetCapabilities")) {
      return connection.send(message.createReply(QVariant(QStringList{QStringLiteral("body"), QStringLiteral("actions")})));
    }
    if (member == QLatin1String("Notify") && message.arguments().size() == 8) {
      const QList<QVariant> args = message.arguments();
      const uint replaces = args[1].toUInt();
      const uint id = replaces ? replaces : next_id_++;
      write_line({{"call", "Notify"},
                  {"id", static_cast<qint64>(id)},
                  {"app", args[0].toString()},
                  {"summary", args[3].toString()},
                  {"body", args[4].toString()},
                  {"actions", QJsonArray::fromStringList(args[5].toStringList())}});
      return connection.send(message.createReply(QVariant::fromValue(id)));
    }
    if (member == QLatin1String("CloseNotification") && message.arguments().size() == 1) {
      const uint id = message.arguments()[0].toUInt();
      write_line({{"call", "CloseNotification"}, {"id", static_cast<qint64>(id)}});
      connection.send(message.createReply());
      announce("NotificationClosed", {QVariant::fromValue(id), QVariant::fromValue(3u)});
      return true;
    }
    return false;
  }

 private:
  bool silent_ = false;
  uint next_id_ = 101;
};

void obey(const std::string& line) {
  char verb[16] = {};
  unsigned id = 0;
  char word[128] = {};
  if (std::sscanf(line.c_str(), "%15s %u %127s", verb, &id, word) != 3) return;
  if (std::string(verb) == "invoke") {
    announce("ActionInvoked", {QVariant::fromValue(id), QString::fromUtf8(word)});
  } else if (std::string(verb) == "close") {
    announce("NotificationClosed", {QVariant::fromValue(id), QVariant::fromValue(QString::fromUtf8(word).toUInt())});
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QDBusConnection bus = QDBusConnection::sessionBus();
  Server server(argc > 1 && std::string(argv[1]) == "--silent");
  if (!bus.isConnected() || !bus.registerVirtualObject(kPath, &server) ||
      !bus.registerService(QStringLiteral("org.freedesktop.Notifications"))) {
    std::cerr << "notification server: cannot serve on the session bus" << std::endl;
    return 1;
  }
  std::string pending;
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char buffer[512];
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (got <= 0) {
      QCoreApplication::quit();
      return;
    }
    pending.append(buffer, static_cast<std::size_t>(got));
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
      obey(pending.substr(0, end));
      pending.erase(0, end + 1);
    }
  });
  write_line({{"ready", true}});
  return app.exec();
}
