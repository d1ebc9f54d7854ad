#pragma once

// The "plugin:" commands the shell answers itself: the window queries and actions, the internal
// toggle of the drawn title bar, the application's name and version, and opening a link with
// the system's handler. Any other admitted "plugin:" key is refused by name.

#include "shell/command.h"

namespace brenvo::shell::qt {

class QtApp;
class WebViewWindow;

// GUI thread: carries out or starts the admitted call and answers it exactly once.
void run_shell_command(QtApp& app, WebViewWindow& caller, CommandCall call);

// The refusal of an admitted "plugin:" key that this shell has no implementation for.
std::string not_available_text(std::string_view key);

}  // namespace brenvo::shell::qt
