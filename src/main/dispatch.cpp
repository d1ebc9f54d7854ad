#include "main/dispatch.h"

#include <utility>

namespace brenvo {

bool dispatch_command(shell::CommandCall& call, std::span<const OwnCommand> commands) {
  const std::string_view name = call.name;
  for (const OwnCommand& command : commands) {
    // string_view equality compares the lengths before any byte.
    if (command.name != name) continue;
    command.spawn(std::move(call));
    return true;
  }
  return false;
}

bool invoke_handler(shell::CommandCall& call) { return dispatch_command(call, own_commands()); }

}  // namespace brenvo
