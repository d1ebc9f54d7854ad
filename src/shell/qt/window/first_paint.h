#pragma once

// A window that shows its own background colour from its first paint: the widget's palette and
// the web page's base colour, so that neither the window before the web view draws nor the
// web view before the page draws flashes white. GUI thread only.

#include <string>

class QWidget;
class QWebEnginePage;

namespace brenvo::shell::qt {

// `color` is "#rrggbb"; any other text leaves the window as it is.
void paint_background_from_start(QWidget& window, QWebEnginePage& page, const std::string& color);

}  // namespace brenvo::shell::qt
