#pragma once

// Resize handles for a frameless window: thin strips along its four edges and small squares at
// its corners, lying over the web view, each with its resize cursor. A press starts the window
// system's own resize move where the platform offers one; otherwise the handle resizes the
// window itself while the button is held. The handles take presses only within their few
// pixels; everything else reaches the page. They exist while the window is frameless and
// neither maximized nor full screen. GUI thread only.

class QWidget;

namespace brenvo::shell::qt {

// The handles' thickness in logical pixels.
inline constexpr int kResizeEdgeThickness = 5;

// Gives `window` (a top-level widget) its handles for its lifetime.
void add_resize_edges(QWidget& window);

}  // namespace brenvo::shell::qt
