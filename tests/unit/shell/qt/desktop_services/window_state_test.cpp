/*
 * Tests how WindowStateKeeper keeps window states in .window-state.json under an app folder, and
 * how the states file is parsed. A keeper tracks a QWidget by label and writes its geometry and
 * flags. It writes shortly after a move, at once on close or destruction, and on save_all. A later
 * keeper reads the file and puts a window back with restore, which returns a WindowStart.
 * Unreadable entries are left out, and geometries off the screen are moved onto one. The page
 * commands filename, save_window_state and restore_state are checked through to_answer, both for
 * results and for the exact text of each refusal.
 */
#include "shell/qt/desktop_services/window_state.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWidget>

#include <gtest/gtest.h>

#include "platform/fs.h"
#include "qt_test_support.h"

namespace brenvo::shell::qt {
namespace {

using brenvo::testing::pump_until;
using brenvo::testing::read_text;
using brenvo::testing::TempFolder;
using brenvo::testing::write_text;
using namespace std::chrono_literals;

// Each test gets its own TempFolder, so no file written by one test reaches another; the keeper is
// given app_folder() and writes .window-state.json inside it.
class WindowStateTest : public ::testing::Test {
 protected:
  // The QApplication must exist before any QWidget is made, so it is ensured before each test body
  // runs.
  void SetUp() override { brenvo::testing::test_application(); }

  // Reads and parses the file anew on every call, so checks polled inside pump_until see the
  // latest write.
  WindowStates saved() const { return parse_window_states(read_text(file())); }
  std::string file() const { return folder_.file("ai.brenvo.mail/.window-state.json"); }
  std::string app_folder() const { return folder_.file("ai.brenvo.mail"); }

  TempFolder folder_;
};

TEST_F(WindowStateTest, AWindowsStateSurvivesTheFile) {
  {
    WindowStateKeeper keeper(app_folder());
    QWidget window;
    window.setWindowFlag(Qt::FramelessWindowHint);
    keeper.track("main", window);
    window.setGeometry(40, 50, 420, 300);
    window.show();
    keeper.save_all();
  }
  const WindowStates states = saved();
  ASSERT_EQ(states.count("main"), 1u);
  // Fields run x, y, width, height, maximized, visible, decorated, fullscreen: this one is shown,
  // undecorated because of the frameless hint, and neither maximized nor fullscreen.
  EXPECT_EQ(states.at("main"), (WindowState{40, 50, 420, 300, false, true, false, false}));

  WindowStateKeeper keeper(app_folder());
  QWidget window;
  EXPECT_EQ(keeper.restore("main", window), WindowStart::Show);
  EXPECT_EQ(window.geometry(), QRect(40, 50, 420, 300));
  EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_FALSE(window.isVisible()) << "showing is the shell's";

  // A label with no saved entry leaves the widget's geometry untouched and still answers Show.
  QWidget unknown;
  const QRect before = unknown.geometry();
  EXPECT_EQ(keeper.restore("oauth", unknown), WindowStart::Show);
  EXPECT_EQ(unknown.geometry(), before);
}

TEST_F(WindowStateTest, RestoresMaximizedFullscreenAndHiddenOnlyWithATray) {
  ASSERT_TRUE(platform::create_folders(app_folder()).ok());
  // "main" is saved maximized and hidden, "big" shown and fullscreen, both decorated.
  write_text(file(), window_states_json({{"main", {10, 10, 300, 200, true, false, true, false}},
                                         {"big", {10, 10, 300, 200, false, true, true, true}}}));
  WindowStateKeeper keeper(app_folder());

  QWidget main;
  const WindowStart start = keeper.restore("main", main);
  EXPECT_TRUE(main.windowState().testFlag(Qt::WindowMaximized));
  // Hidden with no tray to come back from would leave the user without a window. The test has
  // no tray: the offscreen platform has none and there is no session bus to find one on.
  ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
  EXPECT_EQ(start, WindowStart::Show);

  QWidget big;
  EXPECT_EQ(keeper.restore("big", big), WindowStart::Show);
  EXPECT_TRUE(big.windowState().testFlag(Qt::WindowFullScreen));
}

TEST_F(WindowStateTest, AGeometryOffTheScreensIsBroughtBackOntoOne) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  ASSERT_TRUE(platform::create_folders(app_folder()).ok());
  const int right = screen.x() + screen.width();
  const int bottom = screen.y() + screen.height();
  // Three entries: one far off every screen, one whose lower right hangs 200 by 150 past the
  // primary screen's available area, and one larger than that area.
  write_text(file(), window_states_json({
                         {"gone", {90000, 90000, 300, 200, false, true, true, false}},
                         {"hanging", {right - 100, bottom - 50, 300, 200, false, true, true, false}},
                         {"huge", {screen.x(), screen.y(), screen.width() + 500, screen.height() + 400, false,
                                   true, true, false}},
                     }));
  WindowStateKeeper keeper(app_folder());
  const struct {
    const char* label;
    QRect expected;
  } cases[] = {
      {"gone", QRect(right - 300, bottom - 200, 300, 200)},
      {"hanging", QRect(right - 300, bottom - 200, 300, 200)},
      {"huge", screen},
  };
  for (const auto& c : cases) {
    QWidget window;
    (void)keeper.restore(c.label, window);
    EXPECT_EQ(window.geometry(), c.expected) << c.label;
  }
}

TEST_F(WindowStateTest, AMalformedFileRestoresNothingAndIsReplacedAtTheNextSave) {
  ASSERT_TRUE(platform::create_folders(app_folder()).ok());
  // The text stops mid-object, so the whole file fails to parse and no entry is kept.
  write_text(file(), "{\"main\": {\"width\": 300,");
  WindowStateKeeper keeper(app_folder());
  EXPECT_TRUE(keeper.states().empty());
  QWidget window;
  window.resize(333, 222);
  EXPECT_EQ(keeper.restore("main", window), WindowStart::Show);
  EXPECT_EQ(window.size(), QSize(333, 222));

  // Tracking and then save_all writes over the broken file with the window's current 333 by 222
  // size.
  keeper.track("main", window);
  keeper.save_all();
  ASSERT_EQ(saved().count("main"), 1u);
  EXPECT_EQ(saved().at("main").width, 333);
}

TEST(WindowStatesFile, EntriesWithMissingOrWrongFieldsAreLeftOut) {
  const WindowState good{1, 2, 3, 4, true, false, true, false};
  // Only "good" has all eight fields with usable values; the others lack fields, give width as
  // text, have zero width, have an x of 1e12, or are not an object.
  const std::string text = R"({
    "good": {"x": 1, "y": 2, "width": 3, "height": 4, "maximized": true, "visible": false,
             "decorated": true, "fullscreen": false},
    "missing": {"x": 1, "y": 2, "width": 3, "height": 4},
    "text width": {"x": 1, "y": 2, "width": "3", "height": 4, "maximized": true, "visible": false,
                   "decorated": true, "fullscreen": false},
    "zero size": {"x": 1, "y": 2, "width": 0, "height": 4, "maximized": true, "visible": false,
                  "decorated": true, "fullscreen": false},
    "huge": {"x": 1e12, "y": 2, "width": 3, "height": 4, "maximized": true, "visible": false,
             "decorated": true, "fullscreen": false},
    "not an object": [1, 2]
  })";
  EXPECT_EQ(parse_window_states(text), (WindowStates{{"good", good}}));
  EXPECT_TRUE(parse_window_states("[]").empty());
  EXPECT_TRUE(parse_window_states("").empty());
  // Writing states as JSON and parsing them back gives the same states.
  EXPECT_EQ(parse_window_states(window_states_json({{"good", good}})), (WindowStates{{"good", good}}));
}

TEST_F(WindowStateTest, SavesShortlyAfterAMoveAndAtOnceOnClose) {
  WindowStateKeeper keeper(app_folder());
  QWidget window;
  window.setGeometry(20, 30, 400, 300);
  keeper.track("main", window);  // as the shell does: tracked before it shows
  window.show();
  window.move(60, 70);  // the frame's position; the state keeps the inner geometry
  // Waits out the delayed save, comparing with geometry().y() rather than 70, since move sets the
  // frame's position and the state keeps the inner geometry.
  ASSERT_TRUE(
      pump_until([&] { return saved().count("main") && saved().at("main").y == window.geometry().y(); }, 3s));
  EXPECT_EQ(saved().at("main").x, window.geometry().x());
  // Saved shown: a program that ends without closing it (killed, logged out) shows it again.
  EXPECT_TRUE(saved().at("main").visible);

  window.resize(410, 310);
  window.close();  // no events processed: the close itself writes
  ASSERT_EQ(saved().count("main"), 1u);
  EXPECT_EQ(saved().at("main").width, 410);
  EXPECT_TRUE(saved().at("main").visible) << "saved as the user last saw it";
}

TEST_F(WindowStateTest, ADestroyedWindowKeepsItsEntry) {
  WindowStateKeeper keeper(app_folder());
  {
    QWidget oauth;
    oauth.setGeometry(20, 30, 400, 300);
    keeper.track("oauth", oauth);
  }
  // No events are pumped after the widget is destroyed, so the entry was written during
  // destruction itself.
  ASSERT_EQ(saved().count("oauth"), 1u);
  EXPECT_EQ(saved().at("oauth").height, 300);
  keeper.save_all();  // the window is gone: nothing of it is read any more
  EXPECT_EQ(saved().count("oauth"), 1u);
}

TEST_F(WindowStateTest, PageCommands) {
  WindowStateKeeper keeper(app_folder());
  QWidget window;
  window.setGeometry(20, 30, 400, 300);
  keeper.track("main", window);

  // filename answers with the bare file name, encoded as a JSON string.
  const Answer filename = to_answer(keeper.filename(nlohmann::json::object()));
  ASSERT_TRUE(filename.ok);
  EXPECT_EQ(filename.body, "\".window-state.json\"");

  // Saving the size alone leaves the saved position as it was. (A hidden window reports no
  // moves of its own, so only the page's call takes its state.)
  keeper.save_all();
  window.setGeometry(80, 90, 500, 350);
  // With only the size flag, width and height take the new 500 by 350 while x and y stay at the
  // 20, 30 from save_all; visible is false, as the window was never shown.
  const Answer size_only = to_answer(keeper.save_window_state({{"flags", kStateSize}}));
  ASSERT_TRUE(size_only.ok) << size_only.body;
  EXPECT_EQ(saved().at("main"), (WindowState{20, 30, 500, 350, false, false, true, false}));

  // The window is put back where its state says; it stays hidden, as visibility is not asked for.
  const Answer restored = to_answer(keeper.restore_state({{"label", "main"}, {"flags", kStateSize | kStatePosition}}));
  ASSERT_TRUE(restored.ok) << restored.body;
  EXPECT_EQ(window.geometry(), QRect(20, 30, 500, 350));
  EXPECT_FALSE(window.isVisible());

  // Each refusal gives a command, its arguments and the exact failure text the answer body must
  // carry: an unknown label, a missing label, and flags given as text or as a negative number.
  const struct {
    WindowStateKeeper::Command command;
    nlohmann::json args;
    const char* failure;
  } refusals[] = {
      {&WindowStateKeeper::restore_state, {{"label", "nowhere"}}, "Couldn't find a window with label `nowhere`"},
      {&WindowStateKeeper::restore_state, nlohmann::json::object(),
       "invalid args `label` for command `restore_state`: command restore_state missing required key label"},
      {&WindowStateKeeper::save_window_state,
       {{"flags", "all"}},
       "invalid args `flags` for command `save_window_state`: invalid type: string \"all\", expected u32"},
      {&WindowStateKeeper::save_window_state,
       {{"flags", -1}},
       "invalid args `flags` for command `save_window_state`: invalid type: integer `-1`, expected u32"},
  };
  for (const auto& refusal : refusals) {
    // Calls the command through its member pointer on this keeper.
    const Answer answer = to_answer((keeper.*refusal.command)(refusal.args));
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.body, refusal.failure);
  }
}

}  // namespace
}  // namespace brenvo::shell::qt
