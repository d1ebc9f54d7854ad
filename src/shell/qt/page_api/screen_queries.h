#pragma once

// The screen, cursor and colour-scheme queries of the page API (plugin:window| available_monitors,
// current_monitor, primary_monitor, monitor_from_point, cursor_position, theme), answered from
// Qt's screens. Sizes and positions are in physical pixels, as the other window queries give
// them. GUI thread only.

#include <nlohmann/json.hpp>

class QPoint;
class QScreen;
class QSize;
class QWidget;

namespace brenvo::shell::qt {

// {name, size{width,height}, position{x,y}, workArea{position, size}, scaleFactor}
nlohmann::json monitor_json(const QScreen& screen);
nlohmann::json available_monitors_json();
// null when there is no screen at all (nothing can then be shown either).
nlohmann::json primary_monitor_json();
// The screen that holds most of `window`.
nlohmann::json current_monitor_json(const QWidget& window);
// The screen that holds the physical point (x, y), or null.
nlohmann::json monitor_from_point_json(double x, double y);
nlohmann::json cursor_position_json();
// "dark" or "light" from the desktop's palette, null when the desktop gives none.
nlohmann::json theme_json();

// {width, height} and {x, y} of a window's logical size or point, in its physical pixels.
nlohmann::json physical_size_json(const QWidget& window, const QSize& size);
nlohmann::json physical_position_json(const QWidget& window, const QPoint& point);

}  // namespace brenvo::shell::qt
