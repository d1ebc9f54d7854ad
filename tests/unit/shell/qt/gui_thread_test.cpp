// Work handed to the GUI thread: answered there, or released when the loop is gone, and never a
// wait that cannot end.

#include "shell/qt/app/gui_thread.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "qt_test_app.h"

namespace brenvo::shell::qt {
namespace {

class GuiThreadTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ensure_qt_application();
  }

  // Runs the event loop until `done` holds, at most a few seconds.
  static void spin_until(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done() && std::chrono::steady_clock::now() < end) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
  }
};

TEST_F(GuiThreadTest, CallOnTheGuiThreadRunsAtOnce) {
  GuiThread gui;
  ASSERT_TRUE(GuiThread::is_current());
  // Waiting for the GUI thread on the GUI thread itself must not wait at all.
  EXPECT_EQ(gui.call([] { return 7; }), 7);
}

TEST_F(GuiThreadTest, CallFromAnotherThreadIsAnsweredByTheLoop) {
  GuiThread gui;
  std::atomic<bool> ran_on_gui{false};
  auto answer = std::async(std::launch::async, [&] {
    return gui.call([&] {
      ran_on_gui = GuiThread::is_current();
      return 42;
    });
  });
  spin_until([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
  ASSERT_EQ(answer.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  EXPECT_EQ(answer.get(), 42);
  EXPECT_TRUE(ran_on_gui);
}

TEST_F(GuiThreadTest, ClosingReleasesAWaiterWhoseTaskNeverRan) {
  GuiThread gui;
  std::atomic<bool> ran{false};
  auto answer = std::async(std::launch::async, [&] {
    return gui.call([&] {
      ran = true;
      return 1;
    });
  });
  // The loop does not run: the task stays queued until the shell closes.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  gui.close();
  ASSERT_EQ(answer.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(answer.get(), std::nullopt);
  EXPECT_FALSE(ran);
}

TEST_F(GuiThreadTest, NothingIsTakenOnceClosed) {
  GuiThread gui;
  gui.close();
  EXPECT_FALSE(gui.post([] {}));
  auto answer = std::async(std::launch::async, [&] { return gui.call([] { return 1; }); });
  ASSERT_EQ(answer.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(answer.get(), std::nullopt);
}

TEST_F(GuiThreadTest, ANestedLoopDoesNotHoldBackLaterTasks) {
  GuiThread gui;
  bool later_ran = false;
  bool modal_done = false;
  // The first task stands for a modal dialog: it runs its own loop until a later task has run.
  gui.post([&] {
    QEventLoop modal;
    QTimer::singleShot(3000, &modal, &QEventLoop::quit);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &modal, [&] {
      if (later_ran) modal.quit();
    });
    poll.start(5);
    modal.exec();
    modal_done = true;
  });
  gui.post([&] { later_ran = true; });
  spin_until([&] { return modal_done; });
  EXPECT_TRUE(modal_done);
  EXPECT_TRUE(later_ran);
}

}  // namespace
}  // namespace brenvo::shell::qt
