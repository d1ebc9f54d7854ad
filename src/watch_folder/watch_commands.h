#pragma once

// The five watched-folder commands, each started as its own task.

#include "shell/command.h"

namespace brenvo::watch_folder {

void spawn_pick_watch_folder(shell::CommandCall call);
void spawn_watch_folder_status(shell::CommandCall call);
void spawn_clear_watch_folder(shell::CommandCall call);
void spawn_scan_watch_folder(shell::CommandCall call);
void spawn_read_watch_file(shell::CommandCall call);

}  // namespace brenvo::watch_folder
