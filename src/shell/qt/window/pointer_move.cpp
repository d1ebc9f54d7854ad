/*
 * Moves a window with the pointer. Each PointerMove records the cursor and window positions when
 * it starts and filters every application event. On each mouse move it places the window at its
 * start position plus the cursor's offset since then. It deletes itself on any button release, or
 * on a move with the left button up or the window gone.
 */
#include "shell/qt/window/pointer_move.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

namespace brenvo::shell::qt {
namespace {

// Watches the application's mouse events while one move lasts, then removes itself.
class PointerMove final : public QObject {
 public:
  explicit PointerMove(QWidget& window)
      : window_(&window), start_cursor_(QCursor::pos()), start_position_(window.pos()) {
    QCoreApplication::instance()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseMove:
        // The QPointer is null once the window is destroyed, which ends the move. Checking the
        // button state also ends a move whose release this filter never saw.
        if (!window_ || !(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
          finish();
        } else {
          // Works in global coordinates. For a start at cursor (100,100) with the window at
          // (300,200), a cursor now at (130,90) places the window at (330,190).
          window_->move(start_position_ + (QCursor::pos() - start_cursor_));
        }
        break;
      case QEvent::MouseButtonRelease:
        finish();
        break;
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  void finish() {
    QCoreApplication::instance()->removeEventFilter(this);
    // Uses deleteLater because this runs inside the object's own eventFilter.
    deleteLater();
  }

  QPointer<QWidget> window_;
  QPoint start_cursor_;
  QPoint start_position_;
};

}  // namespace

void follow_pointer(QWidget& window) { new PointerMove(window); }

}  // namespace brenvo::shell::qt
