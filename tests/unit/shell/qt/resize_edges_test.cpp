// The resize handles of a frameless window: where they lie, their cursors, when they exist, and
// the resize they carry out themselves where the platform offers no resize move.

#include "shell/qt/window/resize_edges.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <map>
#include <string>
#include <utility>

#include "qt_test_app.h"

namespace brenvo::shell::qt {
namespace {

// Each test gets a shown frameless window, 400 x 300 at (100, 100), with a minimum of 200 x 150
// and its resize handles added.
class ResizeEdgesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Widgets need a QApplication rather than a QCoreApplication; it is made once and kept for
    // every test in the program.
    ensure_qt_application<QApplication>();
  }

  void SetUp() override {
    window_.setWindowFlag(Qt::FramelessWindowHint);
    window_.setMinimumSize(200, 150);
    window_.setGeometry(100, 100, 400, 300);
    add_resize_edges(window_);
    window_.show();
    // Lets the shown window settle before any test asks childAt for a handle.
    QApplication::processEvents();
  }

  // The handle under a point of the window, with its cursor, or nothing there.
  std::optional<Qt::CursorShape> cursor_at(int x, int y) {
    QWidget* child = window_.childAt(x, y);
    // childAt returns only children, so a point away from every handle gives null rather than the
    // window itself.
    if (!child) return std::nullopt;
    return child->cursor().shape();
  }

  void send_mouse(QWidget& target, QEvent::Type type, QPoint global, Qt::MouseButtons held) {
    // The local point is worked out from where the target is now; as the left handle moves with
    // the window, the same global point lands elsewhere in it after each move.
    const QPoint local = target.mapFromGlobal(global);
    QMouseEvent event(type, QPointF(local), QPointF(global), Qt::LeftButton, held, Qt::NoModifier);
    // sendEvent delivers at once, so a test can check the geometry on the very next line.
    QApplication::sendEvent(&target, &event);
  }

  QWidget window_;
};

TEST_F(ResizeEdgesTest, HandlesLieOnTheEdgesWithTheirCursorsAndLeaveTheRestAlone) {
  const int w = 400;
  const int h = 300;
  // With a thickness t, the left band covers x 0 to t-1 and the right band covers x w-t to w-1
  // (396 to 399 if t were 4).
  const int t = kResizeEdgeThickness;
  const struct {
    QPoint at;
    std::optional<Qt::CursorShape> cursor;
  } cases[] = {
      {{0, h / 2}, Qt::SizeHorCursor},     {{w - 1, h / 2}, Qt::SizeHorCursor},
      {{w / 2, 0}, Qt::SizeVerCursor},     {{w / 2, h - 1}, Qt::SizeVerCursor},
      {{0, 0}, Qt::SizeFDiagCursor},       {{w - 1, h - 1}, Qt::SizeFDiagCursor},
      {{w - 1, 0}, Qt::SizeBDiagCursor},   {{0, h - 1}, Qt::SizeBDiagCursor},
      {{t - 1, h / 2}, Qt::SizeHorCursor}, {{t, h / 2}, std::nullopt},
      {{w / 2, h / 2}, std::nullopt},      {{w - t - 1, h / 2}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cursor_at(c.at.x(), c.at.y()), c.cursor) << c.at.x() << "," << c.at.y();
  }
}

TEST_F(ResizeEdgesTest, NoneWhileMaximizedOrWithANativeFrame) {
  window_.setWindowState(Qt::WindowMaximized);
  QApplication::processEvents();
  // While maximized there are no handles at the left edge; once the state is cleared they are
  // back.
  EXPECT_EQ(cursor_at(0, window_.height() / 2), std::nullopt);
  window_.setWindowState(Qt::WindowNoState);
  QApplication::processEvents();
  EXPECT_EQ(cursor_at(0, window_.height() / 2), Qt::SizeHorCursor);

  // Changing window flags hides a widget in Qt, so the window has to be shown again before it is
  // probed.
  window_.setWindowFlag(Qt::FramelessWindowHint, false);
  window_.show();
  QApplication::processEvents();
  EXPECT_EQ(cursor_at(0, window_.height() / 2), std::nullopt);
}

TEST_F(ResizeEdgesTest, WithoutAResizeMoveTheHandleFollowsThePointerDownToTheMinimum) {
  // The left handle at mid-height; the drag starts one pixel inside it.
  QWidget* left = window_.childAt(0, 150);
  ASSERT_TRUE(left);
  const QPoint start = window_.mapToGlobal(QPoint(1, 150));
  send_mouse(*left, QEvent::MouseButtonPress, start, Qt::LeftButton);
  send_mouse(*left, QEvent::MouseMove, start + QPoint(-50, 0), Qt::LeftButton);
  // Moving 50 left moves x from 100 to 50 and widens the window from 400 to 450, so the right edge
  // stays at 500.
  EXPECT_EQ(window_.geometry(), QRect(50, 100, 450, 300));
  // Past the minimum the right side still stays where it was.
  send_mouse(*left, QEvent::MouseMove, start + QPoint(300, 0), Qt::LeftButton);
  // The pointer at +300 would leave a width of 100, so the width stops at the minimum of 200 and x
  // becomes 500 - 200 = 300.
  EXPECT_EQ(window_.geometry(), QRect(300, 100, 200, 300));
  send_mouse(*left, QEvent::MouseButtonRelease, start + QPoint(300, 0), Qt::NoButton);
  send_mouse(*left, QEvent::MouseMove, start, Qt::NoButton);
  // After the release, a move with no button held changes nothing.
  EXPECT_EQ(window_.geometry(), QRect(300, 100, 200, 300));
}

}  // namespace
}  // namespace brenvo::shell::qt
