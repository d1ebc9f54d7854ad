/*
 * Tests the notification service in two settings: first with a bus address that leads nowhere,
 * where the tables kept in the service (channels, action types, listeners) still answer and
 * showing fails with a clear message, then against a private dbus-daemon on which a fake
 * notification server is registered. Each command runs on a worker through std::async while the
 * test thread pumps events, since the bus is served on this thread. RecordingService collects the
 * page events the service emits, so tests can assert on delivery. In PrivateBus, SetUp starts the
 * daemon before serve registers the server, and emit_signal needs the "fake-server" connection
 * that serve opens.
 */
#include "shell/qt/desktop_services/notifications.h"

#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <mutex>
#include <string_view>
#include <thread>

#include <QDBusArgument>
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
using brenvo::testing::pump_for;
using nlohmann::json;
using namespace std::chrono_literals;

// Runs one command of a page in web view "main" on a worker, as the shell does, while this
// thread serves the bus.
std::optional<Answer> run_command(NotificationService& service, NotificationService::Command command,
                                  const json& args, const std::string& webview = "main") {
  // The lambda captures by reference, which holds because done.get() below waits for the worker
  // before any captured object goes away; the command is called through its member pointer.
  auto done = std::async(std::launch::async, [&] { return (service.*command)(args, webview); });
  // If the ten seconds pass, a failure is recorded, but done.get() still blocks until the worker
  // finishes, so the test never returns while the worker is running.
  EXPECT_TRUE(pump_until([&] { return done.wait_for(0s) == std::future_status::ready; }, 10s)) << args.dump();
  // Tests assert that the optional holds an answer before they read ok or body.
  return to_answer(done.get());
}

// One page event as the service hands it to its callback: the web view it is meant for, the event
// name and the JSON payload.
struct Delivered {
  std::string webview;
  std::string event;
  json payload;
};

// A service whose page events are recorded.
struct RecordingService {
  // The callback captures this, so events go into delivered; delivered is declared before service,
  // so it is built first and outlives the service whose callback writes to it.
  explicit RecordingService(std::string bus_address)
      : service([this](const std::string& webview, std::string_view event, const json& payload) {
          // The event arrives as a string_view and is copied so the record does not depend on the
          // caller's buffer.
          delivered.push_back({webview, std::string(event), payload});
        },
                std::move(bus_address)) {}
  std::vector<Delivered> delivered;
  NotificationService service;
};

// A service whose bus is not there: what it keeps without the desktop, and what it refuses first.
class WithoutABus : public ::testing::Test {
 protected:
  WithoutABus() { brenvo::testing::test_application(); }
  TempFolder folder;
  // The socket path sits in the temporary folder and is never created, so any connection attempt
  // to this bus fails.
  RecordingService recording{"unix:path=" + folder.file("no-bus-here")};
  NotificationService& service = recording.service;
};

// With no bus, permission reads as granted and every listing is empty; cancel and remove_active
// with no arguments succeed with null.
TEST_F(WithoutABus, PermissionIsGrantedAndTheTablesStartEmpty) {
  using N = NotificationService;
  const struct {
    const char* name;
    N::Command command;
    const char* body;
  } answers[] = {
      {"is_permission_granted", &N::is_permission_granted, "true"},
      {"permission_state", &N::permission_state, "\"granted\""},
      {"get_pending", &N::get_pending, "[]"},
      {"get_active", &N::get_active, "[]"},
      {"list_channels", &N::list_channels, "[]"},
      {"cancel", &N::cancel, "null"},
      {"remove_active", &N::remove_active, "null"},
  };
  // Each command gets an empty object, and its name goes into every failure message so a broken
  // row can be found.
  for (const auto& expected : answers) {
    auto answer = run_command(service, expected.command, json::object());
    ASSERT_TRUE(answer) << expected.name;
    EXPECT_TRUE(answer->ok) << expected.name;
    EXPECT_EQ(answer->body, expected.body) << expected.name;
  }
}

// The steps run in order on one service, and each depends on what the earlier ones left. The
// second delete_channel fails because the first removed "inbox", and notify fails because that
// channel is gone. A channel made without a description lists it as "".
TEST_F(WithoutABus, ChannelsAndActionTypesAreKeptWithoutTheDesktop) {
  using N = NotificationService;
  const struct {
    N::Command command;
    const char* args;
    bool ok;
    const char* body;
  } steps[] = {
      {&N::create_channel, R"({"id": "inbox", "name": "Inbox", "importance": 4})", true, "null"},
      {&N::create_channel, R"({"id": "inbox"})", false, "invalid args `channel` for command `create_channel`: `name` is missing"},
      {&N::list_channels, "{}", true, R"([{"description":"","id":"inbox","importance":4,"name":"Inbox"}])"},
      {&N::delete_channel, R"({"id": "inbox"})", true, "null"},
      {&N::delete_channel, R"({"id": "inbox"})", false, "There is no notification channel `inbox`"},
      {&N::register_action_types, R"({"types": [{"id": "mail", "actions": [{"id": "reply", "title": "Reply"}]}]})", true, "null"},
      {&N::register_action_types, R"({"types": {"id": "mail"}})", false,
       "invalid args `types` for command `register_action_types`: invalid type: map, expected a sequence"},
      {&N::register_listener, R"({"event": "action"})", true, "null"},
      {&N::register_listener, R"({})", false,
       "invalid args `event` for command `register_listener`: null, expected \"action\" or \"closed\""},
      // What a notification names is checked before the desktop is asked.
      {&N::notify, R"({"options": {"title": "t", "channelId": "inbox"}})", false,
       "There is no notification channel `inbox`: create it first"},
      {&N::cancel, R"({"notifications": "all"})", false,
       "invalid args `notifications` for command `cancel`: invalid type: string \"all\", expected a sequence of ids"},
  };
  // Each argument text is parsed here, so the table can hold plain JSON strings.
  for (const auto& step : steps) {
    auto answer = run_command(service, step.command, json::parse(step.args));
    ASSERT_TRUE(answer) << step.args;
    EXPECT_EQ(answer->ok, step.ok) << step.args;
    EXPECT_EQ(answer->body, step.body) << step.args;
  }
}

// Wrong argument types, options with neither title nor body, and arguments that are not an object
// all fail before any bus is reached.
TEST_F(WithoutABus, ArgumentsThatAreNoNotificationAreRefusedBeforeTheBus) {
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
    auto answer = run_command(recording.service, &NotificationService::notify, c.args);
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->ok);
    EXPECT_EQ(answer->body, c.failure) << c.args.dump();
  }
}

// The service gets an empty address, and the session bus variable points at a socket that does not
// exist, so the failure names the missing session bus.
TEST(Notifications, NotifyWithoutASessionBusFailsClearly) {
  brenvo::testing::test_application();
  TempFolder folder;
  EnvGuard no_bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + folder.file("no-bus-here"));
  RecordingService recording("");
  // notify and show take the same options and fail in the same way.
  for (const NotificationService::Command command : {&NotificationService::notify, &NotificationService::show}) {
    auto answer = run_command(recording.service, command, {{"options", {{"title", "New mail"}}}});
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->ok);
    EXPECT_TRUE(answer->body.starts_with("Notifications are not available: there is no session bus"))
        << answer->body;
  }
  // The first of two notifications fails, so the message reports "1 of 2" with 0 shown, and the
  // batch stops there.
  auto batch = run_command(recording.service, &NotificationService::batch,
                           {{"notifications", {{{"title", "a"}}, {{"title", "b"}}}}});
  ASSERT_TRUE(batch);
  EXPECT_TRUE(batch->body.starts_with("Notification 1 of 2 was not shown (0 were): Notifications are not available"))
      << batch->body;
  // Nothing is left behind as shown, and the ids are free again.
  EXPECT_EQ(run_command(recording.service, &NotificationService::get_active, json::object())->body, "[]");
}

// A notification server on a private bus, answering on the GUI thread. Notify answers ids from
// 7 up; CloseNotification is recorded.
class FakeNotificationServer final : public QDBusVirtualObject {
 public:
  explicit FakeNotificationServer(QStringList capabilities) : capabilities_(std::move(capabilities)) {}

  // Introspection data is empty; handleMessage picks a reply by member name alone.
  QString introspect(const QString&) const override { return {}; }
  // Returning false for any other member leaves the message unhandled by this object.
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.member() == QLatin1String("GetCapabilities")) {
      return connection.send(message.createReply(QVariant(capabilities_)));
    }
    if (message.member() == QLatin1String("Notify")) {
      calls.push_back(message.arguments());
      // Argument 1 of Notify is the id to replace. A nonzero one is echoed back, so a replacement
      // keeps its id; zero takes next_id_, giving 7, then 8, then 9.
      const uint replaces = message.arguments().value(1).toUInt();
      return connection.send(message.createReply(QVariant::fromValue(replaces ? replaces : next_id_++)));
    }
    if (message.member() == QLatin1String("CloseNotification")) {
      // The server id that CloseNotification closes.
      closed.push_back(message.arguments().value(0).toUInt());
      return connection.send(message.createReply());
    }
    return false;
  }

  // Full argument lists of each Notify, in order of arrival. The tests read index 1 as the id to
  // replace, 3 as the summary, 4 as the body, 5 as the actions and 6 as the hints.
  std::vector<QList<QVariant>> calls;
  std::vector<uint> closed;

 private:
  QStringList capabilities_;
  // Starting at 7 keeps the server ids apart from the page ids 1, 2 and so on, so tests can tell
  // when the service maps one to the other.
  uint next_id_ = 7;
};

// A session bus that listens in `folder` and can start only what `folder`/services holds, which
// is nothing: every service on it is one the test serves itself. The configuration is the one the
// end-to-end tests' bus uses too.
std::string private_bus_config(const TempFolder& folder) {
  // The services folder is created empty, so the bus has a folder to search but nothing in it to
  // activate.
  std::filesystem::create_directory(folder.file("services"));
  std::ifstream in(BRENVO_TEST_DATA_DIR "/private-bus.conf");
  // Reads the whole template file into one string.
  std::string config((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto put = [&config](std::string_view mark, const std::string& value) {
    // The next search starts after the inserted value, so a value that contains the mark is not
    // replaced again and the loop ends.
    for (auto at = config.find(mark); at != std::string::npos; at = config.find(mark, at + value.size())) {
      config.replace(at, mark.size(), value);
    }
  };
  put("@SOCKET@", folder.file("bus"));
  put("@SERVICES@", folder.file("services"));
  return config;
}

class PrivateBus : public ::testing::Test {
 protected:
  void SetUp() override {
    brenvo::testing::test_application();
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) {
      GTEST_SKIP() << "dbus-daemon is not installed";
    }
    // A configuration of its own: the standard session configuration would also search the
    // machine's service folders and start whatever notification server is installed there.
    const std::string config = folder_.file("bus.conf");
    brenvo::testing::write_text(config, private_bus_config(folder_));
    // --nofork keeps the daemon a child process that kill() can stop; --print-address=1 writes its
    // address to standard output, read below.
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--config-file=") + QString::fromStdString(config),
                   QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    ASSERT_TRUE(daemon_.waitForStarted(5000));
    // The address arrives as one line; wait until it is complete.
    ASSERT_TRUE(pump_until([&] { return daemon_.canReadLine(); }, 5s));
    // trimmed() drops the line's newline from the address.
    address_ = daemon_.readLine().trimmed().toStdString();
  }
  void TearDown() override {
    // The named connection is dropped before the daemon dies, so the next test's serve opens a
    // fresh connection under the same name.
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-server"));
    daemon_.kill();
    daemon_.waitForFinished(5000);
  }

  // Serves `server` on the bus under the notification service's name.
  void serve(FakeNotificationServer& server) {
    // A separate named connection, so the server's replies and signals come from a different bus
    // peer than the service under test.
    QDBusConnection bus =
        QDBusConnection::connectToBus(QString::fromStdString(address_), QStringLiteral("fake-server"));
    ASSERT_TRUE(bus.isConnected());
    // The object is registered first and the well-known name claimed after, so a caller that sees
    // the name finds the object answering.
    ASSERT_TRUE(bus.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), &server));
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.Notifications")));
  }

  // The server announces something about one of its notifications.
  void emit_signal(const char* name, const QList<QVariant>& arguments) {
    QDBusMessage message = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                      QStringLiteral("org.freedesktop.Notifications"),
                                                      QString::fromLatin1(name));
    message.setArguments(arguments);
    // Sent over the fake server's connection, so the signal comes from the owner of the
    // notification name.
    ASSERT_TRUE(QDBusConnection(QStringLiteral("fake-server")).send(message));
  }

  // Notifies from a worker thread, as a command task would, while this thread serves.
  Result<std::uint32_t> notify_from_worker(DesktopNotification notification) {
    // The notification is captured by copy for the worker, which shows it on the private bus at
    // address_.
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
  // The markup characters in title and body are sent to a server that advertises body-markup.
  ASSERT_TRUE(notify_from_worker({"<i>New</i> mail", "From <b>Ann</b> & co", {}, 0}).ok());
  ASSERT_EQ(server.calls.size(), 1u);
  const QList<QVariant>& args = server.calls[0];
  ASSERT_EQ(args.size(), 8);
  EXPECT_EQ(args[0].toString(), "Brenvo");
  // Index 2 carries the icon name and index 0 the application name.
  EXPECT_EQ(args[2].toString(), "brenvo") << "the installed icon's theme name";
  EXPECT_EQ(qdbus_cast<QVariantMap>(args[6]).value(QStringLiteral("desktop-entry")).toString(), "brenvo");
  EXPECT_EQ(args[3].toString(), "<i>New</i> mail") << "the summary is never markup";
  // Because the server reports body-markup, the body's <, > and & are escaped, while the summary
  // at index 3 stays as given.
  EXPECT_EQ(args[4].toString(), "From &lt;b&gt;Ann&lt;/b&gt; &amp; co") << "markup in the body is escaped";
}

TEST_F(PrivateBus, ABodyIsLeftAsItIsWhereTheServerTakesNoMarkup) {
  FakeNotificationServer server({QStringLiteral("body")});
  serve(server);
  // Without body-markup, the same characters reach the server unchanged.
  ASSERT_TRUE(notify_from_worker({"Title", "a < b & c", {}, 0}).ok());
  ASSERT_EQ(server.calls.size(), 1u);
  EXPECT_EQ(server.calls[0][4].toString(), "a < b & c");
}

TEST_F(PrivateBus, NoNotificationServerOnTheBusFailsClearly) {
  // Nothing installed on this machine can be started on demand in the server's place.
  QDBusConnection bus =
      QDBusConnection::connectToBus(QString::fromStdString(address_), QStringLiteral("fake-server"));
  // The private bus should be able to activate only itself, so no installed server can answer in
  // the fake one's place.
  const QDBusMessage names = bus.call(QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListActivatableNames")));
  ASSERT_EQ(names.type(), QDBusMessage::ReplyMessage) << names.errorMessage().toStdString();
  EXPECT_EQ(names.arguments().value(0).toStringList(), QStringList{QStringLiteral("org.freedesktop.DBus")});

  auto shown = notify_from_worker({"Title", "Body", {}, 0});
  ASSERT_FALSE(shown.ok());
  // The bus itself is reached; the error names the missing server rather than a missing bus.
  EXPECT_EQ(shown.error(), "Notifications are not available: no notification server runs on the session bus");
}

// Parses the argument text before running the command on a worker.
std::optional<Answer> notification_command(NotificationService& service, NotificationService::Command command,
                                           const char* args, const std::string& webview = "main") {
  return run_command(service, command, json::parse(args), webview);
}

TEST_F(PrivateBus, AnActionTheUserPicksReachesTheWebViewsThatRegisteredAndAClosingEndsTheNotification) {
  FakeNotificationServer server({QStringLiteral("body"), QStringLiteral("actions")});
  serve(server);
  RecordingService recording(address_);
  NotificationService& service = recording.service;
  ASSERT_TRUE(notification_command(service, &NotificationService::register_action_types,
                                   R"({"types": [{"id": "mail", "actions": [{"id": "reply", "title": "Reply"},
                                       {"id": "archive", "title": "Archive"}]}]})")->ok);
  // "main" listens for actions and closings and "oauth" for closings only, so each event shows
  // which web views it reaches.
  ASSERT_TRUE(notification_command(service, &NotificationService::register_listener, R"({"event": "action"})", "main")->ok);
  ASSERT_TRUE(notification_command(service, &NotificationService::register_listener, R"({"event": "closed"})", "main")->ok);
  ASSERT_TRUE(notification_command(service, &NotificationService::register_listener, R"({"event": "closed"})", "oauth")->ok);

  auto shown = notification_command(service, &NotificationService::notify,
                                    R"({"options": {"title": "New mail", "actionTypeId": "mail", "extra": {"uid": 5}}})");
  ASSERT_TRUE(shown && shown->ok) << shown->body;
  // The page gets id 1, while the server gave id 7; events must map the one back to the other.
  EXPECT_EQ(shown->body, "1") << "the page's id of the notification";
  ASSERT_EQ(server.calls.size(), 1u);
  // A "default"/"Open" pair comes first, then the id/title pairs of action type "mail", because
  // the server reports the "actions" capability.
  EXPECT_EQ(server.calls[0][5].toStringList(),
            (QStringList{"default", "Open", "reply", "Reply", "archive", "Archive"}));
  EXPECT_EQ(notification_command(service, &NotificationService::get_active, "{}")->body,
            R"([{"actionTypeId":"mail","body":"","extra":{"uid":5},"id":1,"title":"New mail"}])");

  // Server id 99 belongs to no notification of this service, so it produces no event; only the
  // second signal is delivered.
  emit_signal("ActionInvoked", {QVariant::fromValue(99u), QStringLiteral("reply")});  // another program's
  emit_signal("ActionInvoked", {QVariant::fromValue(7u), QStringLiteral("reply")});
  ASSERT_TRUE(pump_until([&] { return !recording.delivered.empty(); }));
  // Waits a little more so a second delivery, if any, would show up before the count is checked.
  pump_for(100ms);
  ASSERT_EQ(recording.delivered.size(), 1u);
  EXPECT_EQ(recording.delivered[0].webview, "main");
  EXPECT_EQ(recording.delivered[0].event, "notification://action");
  EXPECT_EQ(recording.delivered[0].payload,
            json::parse(R"({"actionId": "reply", "notification": {"actionTypeId": "mail", "body": "",
                "extra": {"uid": 5}, "id": 1, "title": "New mail"}})"));

  // Close reason 2 is reported as "dismissed" to each web view that registered for closings:
  // "main" first, then "oauth".
  emit_signal("NotificationClosed", {QVariant::fromValue(7u), QVariant::fromValue(2u)});
  ASSERT_TRUE(pump_until([&] { return recording.delivered.size() == 3; }));
  for (std::size_t i : {1u, 2u}) {
    EXPECT_EQ(recording.delivered[i].event, "notification://closed");
    EXPECT_EQ(recording.delivered[i].payload["reason"], "dismissed");
  }
  EXPECT_EQ(recording.delivered[1].webview, "main");
  EXPECT_EQ(recording.delivered[2].webview, "oauth");
  // A closed notification leaves the active list.
  EXPECT_EQ(notification_command(service, &NotificationService::get_active, "{}")->body, "[]");
}

TEST_F(PrivateBus, CancelAndRemoveActiveCloseWhatIsShownAndAShownIdIsReplaced) {
  FakeNotificationServer server({QStringLiteral("body")});
  serve(server);
  RecordingService recording(address_);
  NotificationService& service = recording.service;
  auto ids = notification_command(service, &NotificationService::batch,
                                  R"({"notifications": [{"title": "a"}, {"title": "b", "id": 40}, {"title": "c"}]})");
  ASSERT_TRUE(ids && ids->ok) << ids->body;
  EXPECT_EQ(ids->body, "[1,40,2]");
  // The server does not report "actions", so the list of actions sent is empty.
  EXPECT_TRUE(server.calls[0][5].toStringList().isEmpty()) << "no actions where the server shows none";
  // Shown again under its id: the desktop replaces it in place.
  ASSERT_TRUE(notification_command(service, &NotificationService::notify, R"({"options": {"title": "b, updated", "id": 40}})")->ok);
  ASSERT_EQ(server.calls.size(), 4u);
  // Showing id 40 again sends server id 8 as the id to replace, so the desktop updates the
  // notification in place.
  EXPECT_EQ(server.calls[3][1].toUInt(), 8u);
  EXPECT_EQ(notification_command(service, &NotificationService::get_active, "{}")->body,
            R"([{"body":"","id":1,"title":"a"},{"body":"","id":2,"title":"c"},{"body":"","id":40,"title":"b, updated"}])");

  // Id 77 matches nothing and closes nothing; only 40, shown as server id 8, is closed.
  ASSERT_TRUE(notification_command(service, &NotificationService::cancel, R"({"notifications": [40, {"id": 77}]})")->ok);
  EXPECT_EQ(server.closed, (std::vector<uint>{8u}));
  ASSERT_TRUE(notification_command(service, &NotificationService::remove_active, "{}")->ok);
  // remove_active closes what remains: "a" as 7, then "c" as 9.
  EXPECT_EQ(server.closed, (std::vector<uint>{8u, 7u, 9u}));
  EXPECT_EQ(notification_command(service, &NotificationService::get_active, "{}")->body, "[]");
  // The server's own report of those closings reaches no page: the page closed them itself.
  ASSERT_TRUE(notification_command(service, &NotificationService::register_listener, R"({"event": "closed"})")->ok);
  // Closing reason 3 for server id 7, which the page already closed, produces no event even though
  // a listener is registered.
  emit_signal("NotificationClosed", {QVariant::fromValue(7u), QVariant::fromValue(3u)});
  pump_for(200ms);
  EXPECT_TRUE(recording.delivered.empty());
}

TEST_F(PrivateBus, AScheduledNotificationWaitsForItsTimeAndACancelledOneNeverComes) {
  FakeNotificationServer server({QStringLiteral("body")});
  serve(server);
  RecordingService recording(address_);
  NotificationService& service = recording.service;
  // Milliseconds since the epoch, the unit the schedule's "at" field uses.
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch()).count();
  // "soon" is due in 1.5 s, "later" in 60 s, and "past" was due 60 s ago.
  const std::string soon = R"({"options": {"title": "soon", "schedule": {"at": )" + std::to_string(now + 1500) + "}}}";
  const std::string later = R"({"options": {"title": "later", "schedule": {"at": )" + std::to_string(now + 60000) + "}}}";
  const std::string past = R"({"options": {"title": "past", "schedule": {"at": )" + std::to_string(now - 60000) + "}}}";
  ASSERT_EQ(notification_command(service, &NotificationService::notify, soon.c_str())->body, "1");
  ASSERT_EQ(notification_command(service, &NotificationService::notify, later.c_str())->body, "2");
  EXPECT_EQ(notification_command(service, &NotificationService::get_pending, "{}")->body,
            R"([{"body":"","id":1,"schedule":{"at":)" + std::to_string(now + 1500) +
                R"(},"title":"soon"},{"body":"","id":2,"schedule":{"at":)" + std::to_string(now + 60000) +
                R"(},"title":"later"}])");
  // A time already past is shown at once.
  ASSERT_EQ(notification_command(service, &NotificationService::notify, past.c_str())->body, "3");
  // Only "past" has reached the server; the two scheduled ones are still waiting.
  ASSERT_EQ(server.calls.size(), 1u);
  EXPECT_EQ(server.calls[0][3].toString(), "past");
  // One shown now under the id of a waiting one takes its place.
  const std::string waiting = R"({"options": {"title": "waiting", "id": 9, "schedule": {"at": )" +
                              std::to_string(now + 60000) + "}}}";
  ASSERT_EQ(notification_command(service, &NotificationService::notify, waiting.c_str())->body, "9");
  // The immediate notification takes over id 9 and drops the pending "waiting", which is never
  // shown.
  ASSERT_EQ(notification_command(service, &NotificationService::notify, R"({"options": {"title": "now instead", "id": 9}})")->body, "9");
  // Cancelling the pending id 2 drops "later" from the queue.
  ASSERT_TRUE(notification_command(service, &NotificationService::cancel, R"({"notifications": [2]})")->ok);
  EXPECT_EQ(notification_command(service, &NotificationService::get_pending, "{}")->body,
            R"([{"body":"","id":1,"schedule":{"at":)" + std::to_string(now + 1500) + R"(},"title":"soon"}])");

  // Within five seconds "soon" comes due and is sent, after "now instead".
  ASSERT_TRUE(pump_until([&] { return server.calls.size() == 3; }, 5s));
  EXPECT_EQ(server.calls[1][3].toString(), "now instead");
  EXPECT_EQ(server.calls[2][3].toString(), "soon");
  // Shown, it keeps the time it was scheduled for.
  const std::string active = R"([{"body":"","id":3,"title":"past"},{"body":"","id":9,"title":"now instead"},)"
                             R"({"body":"","id":1,"schedule":{"at":)" + std::to_string(now + 1500) +
                             R"(},"title":"soon"}])";
  // Shown at its time, "soon" keeps its schedule in the active list; the list is polled because
  // the timer sends on its own.
  ASSERT_TRUE(pump_until([&] { return notification_command(service, &NotificationService::get_active, "{}")->body == active; }))
      << notification_command(service, &NotificationService::get_active, "{}")->body;
  EXPECT_EQ(notification_command(service, &NotificationService::get_pending, "{}")->body, "[]");
  // Notifications that were still pending never reached the server, so no CloseNotification was
  // sent for them.
  EXPECT_TRUE(server.closed.empty()) << "a pending notification is dropped, not closed";
}

}  // namespace
}  // namespace brenvo::shell::qt
