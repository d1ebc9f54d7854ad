#pragma once

// The "plugin:" commands the shell carries out itself, in one table: the window queries and
// actions, the internal toggle of the drawn title bar, the application's name, version and
// identifier, opening a link with the system's handler, the notification, window-state and
// deep-link commands, and the native objects pages make (images, menus, trays). The page-call
// pipeline answers any other admitted "plugin:" key as not available in this shell.

#include <string_view>
#include <vector>

#include "shell/command.h"

namespace brenvo::shell::qt {

class QtApp;

// Every key of the table, in table order.
std::vector<std::string_view> shell_command_keys();

// GUI thread: carries out or starts a call of a key of the table, which then answers it exactly
// once, and returns true; false for any other key, leaving the call untouched.
bool run_shell_command(QtApp& app, CommandCall& call);

}  // namespace brenvo::shell::qt
