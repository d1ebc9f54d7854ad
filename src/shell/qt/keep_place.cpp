#include "shell/qt/keep_place.h"

#include <optional>

#include <QEvent>
#include <QObject>
#include <QPoint>
#include <QWidget>

namespace brenvo::shell::qt {
namespace {

class PlaceKeeper final : public QObject {
 public:
  explicit PlaceKeeper(QWidget& window) : QObject(&window), window_(window) { window.installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != &window_ || event->spontaneous()) return false;
    // Only the program's own hide and show: minimizing and restoring are the window manager's.
    if (event->type() == QEvent::Hide) {
      const bool normal = !(window_.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
      place_ = normal ? std::optional<QPoint>(window_.pos()) : std::nullopt;
    } else if (event->type() == QEvent::Show && place_) {
      // Setting the place, even the same one, makes the toolkit ask the window manager for it.
      window_.move(*place_);
      place_.reset();
    }
    return false;
  }

 private:
  QWidget& window_;
  std::optional<QPoint> place_;
};

}  // namespace

void keep_place_while_hidden(QWidget& window) { new PlaceKeeper(window); }

}  // namespace brenvo::shell::qt
