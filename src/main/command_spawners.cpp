/*
 * Builds the constant table of own commands from own_commands.def and hands it out as a span,
 * which dispatch_command walks by name.
 */
#include <algorithm>
#include <array>

#include "commands/commands.h"
#include "main/dispatch.h"
#include "main/oauth_window.h"
#include "watch_folder/watch_commands.h"

namespace brenvo {
namespace {

// The sign-in command opens the window of this module.
void spawn_open_oauth_window(shell::CommandCall call) {
  commands::spawn_open_oauth_window(std::move(call), show_oauth_window);
}

// Each entry of the .def file becomes one OwnCommand, with the name as a string.
constexpr std::array kOwnCommandTable = {
#define BRENVO_OWN_COMMAND(name, spawner, reads) OwnCommand{#name, spawner, reads},
#include "main/own_commands.def"
#undef BRENVO_OWN_COMMAND
};

// Checked at compile time, so an entry out of byte order stops the build.
static_assert(std::ranges::is_sorted(kOwnCommandTable, {}, &OwnCommand::name),
              "own_commands.def lists the commands in byte order");

}  // namespace

std::span<const OwnCommand> own_commands() { return kOwnCommandTable; }

}  // namespace brenvo
