/*
 * Fits a window's first size and optional minimum size to the screen it is on: the logical sizes
 * are rounded to whole pixels, fit_size_limits receives them with the screen's available area, and
 * the returned limits are applied to the widget.
 */
#include "shell/qt/screen_fit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "shell/window_fit.h"

namespace brenvo::shell::qt {
namespace {

// Adds 0.5 and truncates, so non-negative sizes round half up: 799.5 becomes 800, 799.4 becomes
// 799.
Extent rounded(const LogicalSize& size) {
  return {static_cast<int>(size.width + 0.5), static_cast<int>(size.height + 0.5)};
}

}  // namespace

void apply_fitted_sizes(QWidget& window, const LogicalSize& first,
                        const std::optional<LogicalSize>& minimum) {
  Area available;
  // A window not yet on a screen uses the primary screen; with neither, `available` keeps its
  // default value.
  const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  if (screen) {
    const QRect area = screen->availableGeometry();
    available = {area.x(), area.y(), area.width(), area.height()};
  }
  std::optional<Extent> wanted_minimum;
  if (minimum) wanted_minimum = rounded(*minimum);
  const SizeLimits fitted = fit_size_limits(rounded(first), wanted_minimum, available);
  if (fitted.minimum) window.setMinimumSize(fitted.minimum->width, fitted.minimum->height);
  window.resize(fitted.first.width, fitted.first.height);
}

}  // namespace brenvo::shell::qt
