#pragma once

// A window that is hidden and shown again comes back where it was. A window manager places a
// window it maps anew unless the window asks for its place, and once the window manager has
// moved it (the user dragged it) the toolkit no longer asks: it would come back at the
// placement's spot, often a screen corner. GUI thread only.

class QWidget;

namespace brenvo::shell::qt {

// Follows `window` (a top-level widget) for its lifetime.
void keep_place_while_hidden(QWidget& window);

}  // namespace brenvo::shell::qt
