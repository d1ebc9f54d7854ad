#pragma once

// A page's listeners, as the event and app namespaces add and remove them: a listener belongs to
// the calling web view's document and goes with it. GUI thread.

#include <cstdint>
#include <string>
#include <string_view>

#include "shell/command.h"
#include "shell/command_frame.h"

namespace brenvo::shell::qt {

class QtApp;

// The listener id under `key` (a whole number), or the failure that names the key and `command`.
Result<std::uint64_t, CommandError> handler_id_arg(const CommandCall& call, std::string_view command,
                                                   std::string_view key);

// The caller's document listens for `event` with its handler `handler`; answers the handler id.
CommandResult add_page_listener(QtApp& app, const CommandCall& call, const std::string& event, std::uint64_t handler);

// The caller's web view stops listening for `event` with `handler`.
void remove_page_listener(QtApp& app, const CommandCall& call, const std::string& event, std::uint64_t handler);

}  // namespace brenvo::shell::qt
