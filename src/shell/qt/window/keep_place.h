#pragma once

// A window that is hidden and shown again comes back where it was. A window manager places a
// window that is mapped anew by its own rules (the screen's centre or corner) unless it honours
// the place the window asks for; where it does not, its placement is undone right after the
// window shows. GUI thread only.

class QWidget;

namespace brenvo::shell::qt {

// Follows `window` (a top-level widget) for its lifetime.
void keep_place_while_hidden(QWidget& window);

}  // namespace brenvo::shell::qt
