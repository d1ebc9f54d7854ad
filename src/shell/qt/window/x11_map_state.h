#pragma once

// The state an X11 window asks for when it is mapped. The toolkit marks a window's hints
// "start iconic" when it minimizes the window and leaves that mark when the window manager
// restores it, so a window hidden after that would be mapped minimized the next time it shows.
// GUI thread only; does nothing off X11.

class QWindow;

namespace brenvo::shell::qt {

// Marks `window`'s hints so that its next map shows it normally.
void map_next_time_as_normal(QWindow& window);

}  // namespace brenvo::shell::qt
