/*
 * Tests the notification commands a page sends, and the desktop notifications they lead to.
 * Permission and pending keys get fixed answers, unsupported keys are refused by name, and bad
 * arguments or a missing session bus fail before anything is sent. The PrivateBus tests start
 * their own dbus-daemon and register a FakeNotificationServer under the notification service's
 * name. A worker thread then notifies while the test thread pumps events so that the server can
 * reply, and the server's recorded Notify arguments show how summary and body text reach it.
 */
#include "shell/qt/services/notifications.h"

#include <future>
#include <mutex>
#include <thread>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include "qt_test_support.h"

namespace brenvo::shell::qt {
namespace {

using brenvo::testing::pump_until;
using brenvo::testing::EnvGuard;
using brenvo::testing::TempFolder;
using nlohmann::json;
using namespace std::chrono_literals;

// Bodies are JSON text: a boolean, a quoted string or an empty array.
TEST(Notifications, PermissionIsGrantedAndNothingIsPending) {
  const struct {
    const char* key;
    const char* body;
  } answers[] = {
      {"plugin:notification|is_permission_granted", "true"},
      {"plugin:notification|request_permission", "\"granted\""},
      {"plugin:notification|permission_state", "\"granted\""},
      {"plugin:notification|check_permissions", "\"granted\""},
      {"plugin:notification|get_pending", "[]"},
      {"plugin:notification|get_active", "[]"},
  };
  for (const auto& expected : answers) {
    auto answer = testing::settled(handle_notification_command(expected.key, json::object()));
    ASSERT_TRUE(answer) << expected.key;
    EXPECT_TRUE(answer->ok) << expected.key;
    EXPECT_EQ(answer->body, expected.body) << expected.key;
  }
  // These keys belong to the notification plugin but are answered with a refusal that names the
  // key.
  for (const char* key : {"plugin:notification|cancel", "plugin:notification|create_channel",
                          "plugin:notification|register_listener", "plugin:notification|batch"}) {
    auto answer = testing::settled(handle_notification_command(key, json::object()));
    ASSERT_TRUE(answer) << key;
    EXPECT_FALSE(answer->ok);
    EXPECT_EQ(answer->body, "Command " + std::string(key) + " is not available in this shell");
  }
  // A key of another plugin gets no answer at all, so the handler only takes notification keys.
  EXPECT_FALSE(handle_notification_command("plugin:window|show", json::object()));
}

// No bus is set up here, so each failure must come from the argument checks.
TEST(Notifications, ArgumentsThatAreNoNotificationAreRefusedBeforeTheBus) {
  const struct {
    json args;
    const char* failure;
  } cases[] = {
      {{{"options", {{"title", 5}}}},
       "invalid args `options` for command `notify`: invalid type for `title`: integer `5`, expected a "
       "string"},
      {{{"options", json::object()}}, "A notification needs a title or a body"},
      {json::array(), "invalid args `options` for command `notify`: invalid type: sequence, expected a map"},
  };
  for (const auto& c : cases) {
    auto answer = testing::settled(handle_notification_command("plugin:notification|notify", c.args));
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->ok);
    EXPECT_EQ(answer->body, c.failure) << c.args.dump();
  }
}

TEST(Notifications, NotifyWithoutASessionBusFailsClearly) {
  brenvo::testing::test_application();
  TempFolder folder;
  // The address names a socket file in an empty folder that was never made, so connecting fails.
  EnvGuard no_bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + folder.file("no-bus-here"));
  for (const char* key : {"plugin:notification|notify", "plugin:notification|show"}) {
    auto answer = testing::settled(handle_notification_command(key, {{"options", {{"title", "New mail"}}}}));
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->ok);
    EXPECT_TRUE(answer->body.starts_with("Notifications are not available: there is no session bus"))
        << answer->body;
  }
}

// A notification server on a private bus, answering on the GUI thread.
class FakeNotificationServer final : public QDBusVirtualObject {
 public:
  // capabilities_ is the list sent back for GetCapabilities, which decides whether the body may
  // hold markup.
  explicit FakeNotificationServer(QStringList capabilities) : capabilities_(std::move(capabilities)) {}

  QString introspect(const QString&) const override { return {}; }
  // Returning false leaves any other member unhandled; Notify replies with the id 7.
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.member() == QLatin1String("GetCapabilities")) {
      return connection.send(message.createReply(QVariant(capabilities_)));
    }
    if (message.member() == QLatin1String("Notify")) {
      calls.push_back(message.arguments());
      return connection.send(message.createReply(QVariant::fromValue(7u)));
    }
    return false;
  }

  // Holds each Notify call's arguments in order, written on the thread that serves the bus and
  // read once the worker's notify has finished.
  std::vector<QList<QVariant>> calls;

 private:
  QStringList capabilities_;
};

class PrivateBus : public ::testing::Test {
 protected:
  void SetUp() override {
    brenvo::testing::test_application();
    // Without the daemon these bus tests are skipped, not failed.
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) {
      GTEST_SKIP() << "dbus-daemon is not installed";
    }
    // --print-address=1 makes the daemon write its address on standard output, and the next lines
    // read it from there.
    daemon_.start(
        QStringLiteral("dbus-daemon"),
        {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
         QStringLiteral("--address=unix:path=") + QString::fromStdString(folder_.file("bus"))});
    ASSERT_TRUE(daemon_.waitForStarted(5000));
    // Waits, with events running, for the address line, up to 5 seconds.
    ASSERT_TRUE(pump_until([&] { return daemon_.canReadLine(); }, 5s));
    address_ = daemon_.readLine().trimmed().toStdString();
  }
  void TearDown() override {
    // Qt keeps named connections, so this one is dropped before the daemon goes away; otherwise
    // the next test would reuse a connection to a dead bus.
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-server"));
    daemon_.kill();
    daemon_.waitForFinished(5000);
  }

  // Serves `server` on the bus under the notification service's name.
  void serve(FakeNotificationServer& server) {
    QDBusConnection bus =
        QDBusConnection::connectToBus(QString::fromStdString(address_), QStringLiteral("fake-server"));
    ASSERT_TRUE(bus.isConnected());
    ASSERT_TRUE(bus.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), &server));
    // Both the object path and the service name follow the freedesktop notification interface,
    // which is where the shell's notify call looks.
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.Notifications")));
  }

  // Notifies from a worker thread, as a command task would, while this thread serves.
  Status notify_from_worker(DesktopNotification notification) {
    // The server answers on this thread, so blocking here on get() would leave the worker's call
    // unanswered; the worker runs apart while pump_until keeps events moving for up to 10 seconds.
    auto done = std::async(std::launch::async, [this, notification] {
      return show_desktop_notification(notification, address_);
    });
    EXPECT_TRUE(pump_until([&] { return done.wait_for(0s) == std::future_status::ready; }, 10s));
    return done.get();
  }

  TempFolder folder_;
  QProcess daemon_;
  std::string address_;
};

TEST_F(PrivateBus, TheServerReceivesAppNameTitleAndBodyAsPlainText) {
  FakeNotificationServer server({QStringLiteral("body"), QStringLiteral("body-markup")});
  serve(server);
  ASSERT_TRUE(notify_from_worker({"<i>New</i> mail", "From <b>Ann</b> & co"}).ok());
  ASSERT_EQ(server.calls.size(), 1u);
  const QList<QVariant>& args = server.calls[0];
  // Notify carries eight arguments: app name, replaced id, icon, summary, body, actions, hints and
  // timeout.
  ASSERT_EQ(args.size(), 8);
  EXPECT_EQ(args[0].toString(), "Brenvo");
  EXPECT_EQ(args[3].toString(), "<i>New</i> mail") << "the summary is never markup";
  // The server advertises body-markup, so the body's markup characters are escaped, while the
  // summary arrives as given.
  EXPECT_EQ(args[4].toString(), "From &lt;b&gt;Ann&lt;/b&gt; &amp; co") << "markup in the body is escaped";
}

TEST_F(PrivateBus, ABodyIsLeftAsItIsWhereTheServerTakesNoMarkup) {
  FakeNotificationServer server({QStringLiteral("body")});
  serve(server);
  ASSERT_TRUE(notify_from_worker({"Title", "a < b & c"}).ok());
  ASSERT_EQ(server.calls.size(), 1u);
  // With only body, the text is passed through unescaped.
  EXPECT_EQ(server.calls[0][4].toString(), "a < b & c");
}

TEST_F(PrivateBus, NoNotificationServerOnTheBusFailsClearly) {
  // serve is never called, so nothing owns the notification service name on this bus.
  auto shown = notify_from_worker({"Title", "Body"});
  ASSERT_FALSE(shown.ok());
  EXPECT_EQ(shown.error(), "Notifications are not available: no notification server runs on the session bus");
}

}  // namespace
}  // namespace brenvo::shell::qt
