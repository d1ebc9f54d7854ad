/*
 * Puts eight invisible resize handles over a frameless window: four edge strips and four corner
 * squares. A ResizeEdges object owns them and lays them out again on resize, on show, on a state
 * change and when a child widget is added. A press on a handle first asks the native window for a
 * system resize. When that is refused, the handle resizes the window itself from the geometry and
 * pointer position recorded at the press, passing the window's minimum and maximum sizes to
 * resized_area.
 */
#include "shell/qt/window/resize_edges.h"

#include <array>

#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "shell/window_fit.h"

namespace brenvo::shell::qt {
namespace {

// A corner gets a diagonal cursor: top-left and bottom-right share one direction, top-right and
// bottom-left the other. A single edge gets a horizontal or vertical cursor.
Qt::CursorShape cursor_for(Qt::Edges edges) {
  if (edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge))
    return Qt::SizeFDiagCursor;
  if (edges == (Qt::RightEdge | Qt::TopEdge) || edges == (Qt::LeftEdge | Qt::BottomEdge))
    return Qt::SizeBDiagCursor;
  if (edges & (Qt::LeftEdge | Qt::RightEdge)) return Qt::SizeHorCursor;
  return Qt::SizeVerCursor;
}

Area area_of(const QRect& rect) { return {rect.x(), rect.y(), rect.width(), rect.height()}; }

// One handle: a child of the window that paints nothing and takes the presses on its pixels.
class EdgeHandle final : public QWidget {
 public:
  // Parented to the window, so the handles are destroyed with it.
  EdgeHandle(QWidget& window, Qt::Edges edges) : QWidget(&window), window_(window), edges_(edges) {
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(cursor_for(edges));
  }

  Qt::Edges edges() const { return edges_; }

 protected:
  // Paints nothing, so the page shows through the handle's pixels.
  void paintEvent(QPaintEvent*) override {}

  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    event->accept();
    QWindow* handle = window_.windowHandle();
    // When the system resize starts, the window system drives it and following_ stays false, so
    // later moves here do nothing.
    if (handle && handle->startSystemResize(edges_)) return;
    // No window manager that resizes windows: follow the pointer here.
    following_ = true;
    start_pointer_ = event->globalPosition().toPoint();
    start_geometry_ = window_.geometry();
  }

  void mouseMoveEvent(QMouseEvent* event) override {
    if (!following_) return;
    // A release this widget missed ends the follow at the next move made without the left button.
    if (!(event->buttons() & Qt::LeftButton)) {
      following_ = false;
      return;
    }
    // The offset is always measured from the press and applied to the geometry recorded at the
    // press, so rounding does not build up over many moves.
    const QPoint moved = event->globalPosition().toPoint() - start_pointer_;
    const ResizeSides sides{edges_.testFlag(Qt::LeftEdge), edges_.testFlag(Qt::TopEdge),
                            edges_.testFlag(Qt::RightEdge), edges_.testFlag(Qt::BottomEdge)};
    const QSize minimum = window_.minimumSize();
    const QSize maximum = window_.maximumSize();
    // Takes the press-time geometry, the sides this handle holds, the pointer offset and the
    // window's size limits, and applies the returned area as it is.
    const Area area = resized_area(area_of(start_geometry_), sides, moved.x(), moved.y(),
                                   {minimum.width(), minimum.height()}, {maximum.width(), maximum.height()});
    window_.setGeometry(area.x, area.y, area.width, area.height);
  }

  void mouseReleaseEvent(QMouseEvent*) override { following_ = false; }

 private:
  QWidget& window_;
  Qt::Edges edges_;
  bool following_ = false;
  QPoint start_pointer_;
  QRect start_geometry_;
};

class ResizeEdges final : public QObject {
 public:
  explicit ResizeEdges(QWidget& window) : QObject(&window), window_(window) {
    const std::array<Qt::Edges, 8> all{Qt::LeftEdge,
                                       Qt::RightEdge,
                                       Qt::TopEdge,
                                       Qt::BottomEdge,
                                       Qt::LeftEdge | Qt::TopEdge,
                                       Qt::RightEdge | Qt::TopEdge,
                                       Qt::LeftEdge | Qt::BottomEdge,
                                       Qt::RightEdge | Qt::BottomEdge};
    // Slot i of handles_ holds the handle for all[i]. The update() call below then places the
    // handles and shows or hides them for the window's current size and state.
    for (std::size_t i = 0; i < all.size(); ++i) handles_[i] = new EdgeHandle(window, all[i]);
    window.installEventFilter(this);
    update();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Only the window's own events matter here, and the filter lets every event through.
    if (watched != &window_) return false;
    switch (event->type()) {
      case QEvent::Resize:
      case QEvent::Show:
      case QEvent::WindowStateChange:
        update();
        break;
      case QEvent::ChildAdded:
        // The web view makes its content widget later (and anew with a new render process):
        // the handles go back on top once it is in place.
        if (static_cast<QChildEvent*>(event)->child()->isWidgetType()) {
          // Deferred to the next pass of the event loop, once the new child is in place, so that
          // raise() puts the handles above it.
          QTimer::singleShot(0, this, [this] { update(); });
        }
        break;
      default:
        break;
    }
    return false;
  }

 private:
  void update() {
    // Handles show only on a window that is frameless, neither maximized nor full screen, and has
    // different minimum and maximum sizes.
    const bool wanted = window_.windowFlags().testFlag(Qt::FramelessWindowHint) &&
                        !(window_.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) &&
                        window_.minimumSize() != window_.maximumSize();
    const int t = kResizeEdgeThickness;
    const int w = window_.width();
    const int h = window_.height();
    for (EdgeHandle* handle : handles_) {
      if (!handle) continue;
      handle->setVisible(wanted);
      if (!wanted) continue;
      const Qt::Edges edges = handle->edges();
      // Worked example with t = 5 and an 800x600 window: the top strip sits at (5,0) and is 790 by
      // 5; the right strip sits at (795,5) and is 5 by 590; the bottom-left square sits at (0,595)
      // and is 5 by 5.
      const int x = edges & Qt::LeftEdge ? 0 : edges & Qt::RightEdge ? w - t : t;
      const int y = edges & Qt::TopEdge ? 0 : edges & Qt::BottomEdge ? h - t : t;
      const int width = edges & (Qt::LeftEdge | Qt::RightEdge) ? t : w - 2 * t;
      const int height = edges & (Qt::TopEdge | Qt::BottomEdge) ? t : h - 2 * t;
      handle->setGeometry(x, y, width, height);
      handle->raise();
    }
  }

  QWidget& window_;
  // A QPointer becomes null if its handle is deleted, and update() skips null entries.
  std::array<QPointer<EdgeHandle>, 8> handles_;
};

}  // namespace

void add_resize_edges(QWidget& window) { new ResizeEdges(window); }

}  // namespace brenvo::shell::qt
