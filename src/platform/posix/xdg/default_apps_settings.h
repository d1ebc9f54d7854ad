#pragma once

// The desktop's own settings page for default applications: which installed tool shows it
// (started with platform::start_detached). The tools of the running desktop ($XDG_CURRENT_DESKTOP) come
// first, then any other that is installed. Any thread.

#include <optional>
#include <string>
#include <vector>

#include "platform/posix/xdg/desktop_entries.h"

namespace brenvo::platform::xdg {

// The command line that opens the page: an absolute program path, then its arguments.
// None when no known tool is installed on `env.path`.
std::optional<std::vector<std::string>> default_apps_settings_command(const XdgEnvironment& env);

}  // namespace brenvo::platform::xdg
