#include "shell/qt/window/keep_place.h"

#include <optional>

#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QPoint>
#include <QWidget>

namespace brenvo::shell::qt {
namespace {

// How long after showing again a placement by the window manager is undone.
constexpr qint64 kPlacementWindowMs = 2000;

class PlaceKeeper final : public QObject {
 public:
  explicit PlaceKeeper(QWidget& window) : QObject(&window), window_(window) {
    window.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != &window_) return false;
    switch (event->type()) {
      case QEvent::Hide:
        // Only the program's own hide: minimizing is the window manager's.
        if (!event->spontaneous()) {
          place_ = normal() ? std::optional<QPoint>(window_.pos()) : std::nullopt;
          returning_.reset();
        }
        break;
      case QEvent::Show:
        if (!event->spontaneous() && place_) {
          returning_ = place_;
          place_.reset();
          since_shown_.start();
          // Asks for the place before the window is mapped; a window manager may honour it.
          window_.move(*returning_);
        }
        break;
      case QEvent::Move:
        // Otherwise the window manager's own placement of the mapped window is undone once.
        if (returning_) {
          const QPoint wanted = *returning_;
          if (since_shown_.elapsed() > kPlacementWindowMs || !normal()) {
            returning_.reset();
          } else if (window_.pos() != wanted) {
            returning_.reset();
            window_.move(wanted);
          }
        }
        break;
      default:
        break;
    }
    return false;
  }

 private:
  bool normal() const {
    return !(window_.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
  }

  QWidget& window_;
  std::optional<QPoint> place_;      // where the window was when the program hid it
  std::optional<QPoint> returning_;  // where it goes back to, just after it shows again
  QElapsedTimer since_shown_;
};

}  // namespace

void keep_place_while_hidden(QWidget& window) { new PlaceKeeper(window); }

}  // namespace brenvo::shell::qt
