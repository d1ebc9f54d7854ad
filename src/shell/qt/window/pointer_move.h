#pragma once

// Moving a window by the pointer when the window system does not do it itself.

class QWidget;

namespace brenvo::shell::qt {

// Moves `window` with the pointer from now until the left button is released.
void follow_pointer(QWidget& window);

}  // namespace brenvo::shell::qt
