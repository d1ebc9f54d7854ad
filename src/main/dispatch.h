#pragma once

// The command dispatcher: matches the name of an admitted page call against the program's own
// commands (the table of main/own_commands.def) and hands the call to that command's task.
// Keeps no state; any thread.

#include <span>
#include <string_view>

#include "shell/command.h"

namespace brenvo {

// Starts one command's task; the task owns the call from then on.
using CommandSpawner = void (*)(shell::CommandCall call);

// One own command: its name, the spawner of its task and what it reads from the page.
struct OwnCommand {
  std::string_view name;
  CommandSpawner spawn;
  std::string_view reads;  // JSON keys of the page's arguments, comma separated; empty: none
};

// The program's own commands (window buttons, saving, printing, links, the sign-in window, the
// badge, the mail-app check and the watched folder), in byte order.
std::span<const OwnCommand> own_commands();

// Byte-exact match (length first, then content); no allocation before a command is chosen. True
// when the call went to a command's task; false leaves the call with the caller.
bool dispatch_command(shell::CommandCall& call, std::span<const OwnCommand> commands);

// The dispatcher installed on the builder: dispatch_command over the program's commands.
bool invoke_handler(shell::CommandCall& call);

}  // namespace brenvo
