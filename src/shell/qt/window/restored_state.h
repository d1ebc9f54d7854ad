#pragma once

// A window the window manager restored is not minimized. The toolkit learns of a minimize by
// reading the window's state when the window manager's change reaches it; when the window was
// restored again before that (a busy program, a quick click in the task list), both reads find
// it normal and the toolkit keeps the minimized state it set itself: the window's minimize and
// close then do nothing, its state queries say minimized, and shown after a hide it maps
// minimized. A window that is on the screen (exposed) drops that stale state here. GUI thread
// only.

class QWidget;

namespace brenvo::shell::qt {

// Follows `window` (a top-level widget) for its lifetime.
void forget_minimize_once_restored(QWidget& window);

}  // namespace brenvo::shell::qt
