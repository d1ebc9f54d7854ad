#pragma once

// The command dispatcher: matches the name of an admitted page call against the fifteen native
// commands and hands the call to that command's task.

#include "shell/command.h"

namespace brenvo {

// Starts one command's task; the task owns the call from then on.
using CommandSpawner = void (*)(shell::CommandCall call);

// One spawner per command, named as the commands are.
struct CommandSpawners {
  CommandSpawner print_pdf;
  CommandSpawner window_close;
  CommandSpawner open_external;
  CommandSpawner set_badge_count;
  CommandSpawner window_minimize;
  CommandSpawner window_maximize;
  CommandSpawner read_watch_file;
  CommandSpawner open_oauth_window;
  CommandSpawner save_to_downloads;
  CommandSpawner pick_watch_folder;
  CommandSpawner scan_watch_folder;
  CommandSpawner clear_watch_folder;
  CommandSpawner watch_folder_status;
  CommandSpawner set_default_mail_app;
  CommandSpawner default_mail_app_status;
};

// The program's commands (subsystems 3 and 4, and the sign-in window of this one).
const CommandSpawners& builtin_command_spawners();

// Byte-exact match, by length first; no allocation before a command is chosen. True when the
// call went to a command's task; false leaves the call with the caller.
bool dispatch_command(shell::CommandCall& call, const CommandSpawners& spawners);

// The dispatcher installed on the builder: dispatch_command over the program's commands.
bool invoke_handler(shell::CommandCall& call);

}  // namespace brenvo
