/*
 * Rounds the wanted first and minimum sizes to whole logical pixels. fit_size_limits fits them to
 * the available area of the window's screen, or of the primary screen, and the result is applied.
 * When a minimum was given, a MinimumFollower stays with the window. On the first show that has a
 * native window, it connects to screenChanged and repeats the fit against each new screen's area,
 * starting from the window's current size.
 */
#include "shell/qt/window/screen_fit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "shell/window_fit.h"

namespace brenvo::shell::qt {
namespace {

Extent rounded(const LogicalSize& size) {
  // Rounds half up for positive sizes: 799.5 becomes 800, and 799.4 becomes 799.
  return {static_cast<int>(size.width + 0.5), static_cast<int>(size.height + 0.5)};
}

Area available_area(const QScreen* screen) {
  // No screen gives a default-constructed Area.
  if (!screen) return {};
  const QRect area = screen->availableGeometry();
  return {area.x(), area.y(), area.width(), area.height()};
}

// Fits the minimum again whenever the window goes to another screen (or its screen changes
// scale), so that a window moved to a smaller screen can still be made to fit it.
class MinimumFollower final : public QObject {
 public:
  MinimumFollower(QWidget& window, std::optional<Extent> minimum)
      : QObject(&window), window_(window), minimum_(minimum) {
    window.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The native window exists once the window has shown.
    if (watched == &window_ && event->type() == QEvent::Show && !connected_ && window_.windowHandle()) {
      connected_ = true;
      QWindow* handle = window_.windowHandle();
      connect(handle, &QWindow::screenChanged, this, [this](QScreen* screen) { refit(screen); });
    }
    return false;
  }

 private:
  void refit(const QScreen* screen) {
    const Area area = available_area(screen);
    const QSize now = window_.size();
    const SizeLimits fitted = fit_size_limits({now.width(), now.height()}, minimum_, area);
    if (fitted.minimum) window_.setMinimumSize(fitted.minimum->width, fitted.minimum->height);
    // The minimum above is always applied, but a maximized or full-screen window keeps the size
    // the window manager gave it.
    if (!(window_.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) &&
        QSize(fitted.first.width, fitted.first.height) != now) {
      window_.resize(fitted.first.width, fitted.first.height);
    }
  }

  QWidget& window_;
  std::optional<Extent> minimum_;
  bool connected_ = false;
};

}  // namespace

void apply_fitted_sizes(QWidget& window, const LogicalSize& first,
                        const std::optional<LogicalSize>& minimum) {
  const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  std::optional<Extent> wanted_minimum;
  if (minimum) wanted_minimum = rounded(*minimum);
  const SizeLimits fitted = fit_size_limits(rounded(first), wanted_minimum, available_area(screen));
  if (fitted.minimum) window.setMinimumSize(fitted.minimum->width, fitted.minimum->height);
  window.resize(fitted.first.width, fitted.first.height);
  // The follower is parented to the window. Without a minimum, nothing is fitted again when the
  // window changes screens.
  if (wanted_minimum) new MinimumFollower(window, wanted_minimum);
}

}  // namespace brenvo::shell::qt
