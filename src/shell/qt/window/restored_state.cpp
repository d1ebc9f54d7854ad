/*
 * Watches a top-level widget and its native QWindow. After each expose of the native window, it
 * checks in a queued call so that the exposed state is current. If the window is exposed but the
 * widget still reports minimized, it clears the minimized state. The native window is looked up
 * again whenever the widget shows or its native id changes, and the filter moves from the old
 * handle to the new one.
 */
#include "shell/qt/window/restored_state.h"

#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace brenvo::shell::qt {
namespace {

class RestoredState final : public QObject {
 public:
  explicit RestoredState(QWidget& window) : QObject(&window), window_(window) {
    window.installEventFilter(this);
    watch_handle();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &window_) {
      // The native window comes with the first show.
      if (event->type() == QEvent::WinIdChange || event->type() == QEvent::Show) watch_handle();
    } else if (watched == handle_ && event->type() == QEvent::Expose) {
      // Handled after the expose, once the window's exposed state is its new one.
      QMetaObject::invokeMethod(
          this, [this] { drop_stale_minimize(); }, Qt::QueuedConnection);
    }
    return false;
  }

 private:
  void watch_handle() {
    QWindow* handle = window_.windowHandle();
    // Nothing to do before the native window exists, or when it is the one already watched, so
    // repeated shows do not install the filter twice.
    if (!handle || handle == handle_) return;
    if (handle_) handle_->removeEventFilter(this);
    handle_ = handle;
    handle->installEventFilter(this);
  }

  void drop_stale_minimize() {
    if (handle_ && handle_->isExposed() && window_.isMinimized()) {
      // Only the minimized bit is cleared, so a maximized or full-screen state set alongside it is
      // kept.
      window_.setWindowState(window_.windowState() & ~Qt::WindowMinimized);
    }
  }

  QWidget& window_;
  QPointer<QWindow> handle_;
};

}  // namespace

void forget_minimize_once_restored(QWidget& window) { new RestoredState(window); }

}  // namespace brenvo::shell::qt
