#pragma once

// The desktop's own settings page for default applications: which installed tool shows it,
// and starting that tool. The tools of the running desktop ($XDG_CURRENT_DESKTOP) come first,
// then any other that is installed. Any thread.

#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "platform/posix/xdg/desktop_entries.h"

namespace brenvo::platform::xdg {

// The command line that opens the page: an absolute program path, then its arguments.
// None when no known tool is installed on `env.path`.
std::optional<std::vector<std::string>> default_apps_settings_command(const XdgEnvironment& env);

// Starts `command` on its own (no command interpreter; the program is not waited for and is
// reaped by the system). Fails with the system's description when it cannot be started.
Status start_detached(const std::vector<std::string>& command);

// Finds the tool and starts it; fails with a text of its own when there is none.
Status open_default_apps_settings_page(const XdgEnvironment& env);

}  // namespace brenvo::platform::xdg
