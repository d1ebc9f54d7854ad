/*
 * Answers the page's screen, cursor and colour-scheme queries from Qt's screens and palette. Qt's
 * logical coordinates are scaled by each screen's device pixel ratio, so the page sees physical
 * pixels. monitor_json builds the per-screen record that the list, primary, current and point
 * queries all share. screen_at_physical goes the other way, finding the screen that holds a
 * physical point. The window helpers at the end scale by the window's own ratio instead of a
 * screen's.
 */
#include "shell/qt/page_api/screen_queries.h"

#include <cmath>

#include <QCursor>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace brenvo::shell::qt {
namespace {

using nlohmann::json;

// Rounds to nearest, with halves away from zero: logical 101 at ratio 1.5 is 151.5, which gives
// 152.
int physical(int logical, double ratio) { return static_cast<int>(std::lround(logical * ratio)); }

json position_json(const QPoint& logical, double ratio) {
  return {{"x", physical(logical.x(), ratio)}, {"y", physical(logical.y(), ratio)}};
}

json size_json(const QSize& logical, double ratio) {
  return {{"width", physical(logical.width(), ratio)}, {"height", physical(logical.height(), ratio)}};
}

// Screen positions stay in Qt's device-independent space of the screen's own origin, scaled by
// its ratio: a screen at logical (1920, 0) with ratio 2 starts at physical (3840, 0), as the
// desktop itself places it.
QScreen* screen_at_physical(double x, double y) {
  for (QScreen* screen : QGuiApplication::screens()) {
    const double ratio = screen->devicePixelRatio();
    const QRect area = screen->geometry();
    const double left = area.x() * ratio;
    const double top = area.y() * ratio;
    // The bounds are half-open. For a 1920-wide screen at logical x 0 with ratio 2, physical x
    // 3839.9 matches, but 3840 falls through to the next screen, or to null if there is none.
    if (x >= left && y >= top && x < left + area.width() * ratio && y < top + area.height() * ratio) return screen;
  }
  return nullptr;
}

}  // namespace

json monitor_json(const QScreen& screen) {
  const double ratio = screen.devicePixelRatio();
  const QRect area = screen.geometry();
  // availableGeometry is the area Qt reports as free of panels and docks; it is scaled by the same
  // screen ratio as the full area.
  const QRect work = screen.availableGeometry();
  return {{"name", screen.name().toStdString()},
          {"size", size_json(area.size(), ratio)},
          {"position", position_json(area.topLeft(), ratio)},
          {"workArea", {{"position", position_json(work.topLeft(), ratio)}, {"size", size_json(work.size(), ratio)}}},
          {"scaleFactor", ratio}};
}

json available_monitors_json() {
  json list = json::array();
  for (const QScreen* screen : QGuiApplication::screens()) list.push_back(monitor_json(*screen));
  return list;
}

json primary_monitor_json() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // With no screen at all, the answer is JSON null rather than a failure.
  return screen ? monitor_json(*screen) : json(nullptr);
}

json current_monitor_json(const QWidget& window) {
  // window.screen() can be null; the primary screen then stands in, and that can be null too.
  if (const QScreen* screen = window.screen()) return monitor_json(*screen);
  return primary_monitor_json();
}

json monitor_from_point_json(double x, double y) {
  const QScreen* screen = screen_at_physical(x, y);
  return screen ? monitor_json(*screen) : json(nullptr);
}

json cursor_position_json() {
  const QPoint logical = QCursor::pos();
  // screenAt takes logical coordinates. When the cursor is on no screen, the primary screen's
  // ratio applies, and 1 applies when there is no screen.
  const QScreen* screen = QGuiApplication::screenAt(logical);
  if (!screen) screen = QGuiApplication::primaryScreen();
  const double ratio = screen ? screen->devicePixelRatio() : 1.0;
  // These values are not rounded: cursor (10, 7) at ratio 1.25 gives x 12.5 and y 8.75.
  return {{"x", logical.x() * ratio}, {"y", logical.y() * ratio}};
}

json theme_json() {
  // Qt 6.4 has no colour-scheme query of its own; the desktop's palette tells the same: a
  // window colour darker than its text is a dark scheme.
  const QPalette palette = QGuiApplication::palette();
  const int window = palette.color(QPalette::Window).lightness();
  const int text = palette.color(QPalette::WindowText).lightness();
  // Equal lightness gives no hint either way, so the answer is null.
  if (window == text) return nullptr;
  return window < text ? "dark" : "light";
}

json physical_size_json(const QWidget& window, const QSize& size) {
  // Adding 0.5 before truncating rounds non-negative sizes to nearest: 101 × 1.5 = 151.5, which
  // gives 152.
  const double ratio = window.devicePixelRatioF();
  return {{"width", static_cast<int>(size.width() * ratio + 0.5)},
          {"height", static_cast<int>(size.height() * ratio + 0.5)}};
}

json physical_position_json(const QWidget& window, const QPoint& point) {
  const double ratio = window.devicePixelRatioF();
  // Truncates toward zero: x 101 at ratio 1.5 is 151.5, which gives 151.
  return {{"x", static_cast<int>(point.x() * ratio)}, {"y", static_cast<int>(point.y() * ratio)}};
}

}  // namespace brenvo::shell::qt
