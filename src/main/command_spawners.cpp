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

}  // namespace

const CommandSpawners& builtin_command_spawners() {
  static constexpr CommandSpawners kSpawners{
      .print_pdf = commands::spawn_print_pdf,
      .window_close = commands::spawn_window_close,
      .open_external = commands::spawn_open_external,
      .set_badge_count = commands::spawn_set_badge_count,
      .window_minimize = commands::spawn_window_minimize,
      .window_maximize = commands::spawn_window_maximize,
      .read_watch_file = watch_folder::spawn_read_watch_file,
      .open_oauth_window = spawn_open_oauth_window,
      .save_to_downloads = commands::spawn_save_to_downloads,
      .pick_watch_folder = watch_folder::spawn_pick_watch_folder,
      .scan_watch_folder = watch_folder::spawn_scan_watch_folder,
      .clear_watch_folder = watch_folder::spawn_clear_watch_folder,
      .watch_folder_status = watch_folder::spawn_watch_folder_status,
      .set_default_mail_app = commands::spawn_set_default_mail_app,
      .default_mail_app_status = commands::spawn_default_mail_app_status,
  };
  return kSpawners;
}

bool invoke_handler(shell::CommandCall& call) { return dispatch_command(call, builtin_command_spawners()); }

}  // namespace brenvo
