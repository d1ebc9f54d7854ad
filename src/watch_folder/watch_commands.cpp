// The five watched-folder commands on the command frame: parameters in order, then the body.

#include "watch_folder/watch_commands.h"

#include "shell/command_frame.h"
#include "watch_folder/file_read.h"
#include "watch_folder/folder_choice.h"
#include "watch_folder/folder_scan.h"
#include "watch_folder/watch_config.h"

namespace brenvo::watch_folder {
namespace {

// Clearing when nothing is stored still succeeds, because clear_watch_config accepts a file that
// is not found.
shell::CommandResult clear_watch_folder(shell::AppHandle& app) {
  BRENVO_TRY(const std::string folder, settings_folder(app));
  BRENVO_TRY_STATUS(clear_watch_config(folder));
  return shell::null_body();
}

}  // namespace

// Each command moves its call into a task of its own. The body runs there with the call's app
// handle and returns the command's result.
void spawn_pick_watch_folder(shell::CommandCall call) {
  shell::spawn_command_task(
      std::move(call), [](shell::CommandCall& c) { return pick_watch_folder(shell::invoke_app_handle(c)); });
}

void spawn_watch_folder_status(shell::CommandCall call) {
  shell::spawn_command_task(std::move(call), [](shell::CommandCall& c) {
    return watch_folder_status(shell::invoke_app_handle(c));
  });
}

void spawn_clear_watch_folder(shell::CommandCall call) {
  shell::spawn_command_task(
      std::move(call), [](shell::CommandCall& c) { return clear_watch_folder(shell::invoke_app_handle(c)); });
}

void spawn_scan_watch_folder(shell::CommandCall call) {
  shell::spawn_command_task(
      std::move(call), [](shell::CommandCall& c) { return scan_watch_folder(shell::invoke_app_handle(c)); });
}

void spawn_read_watch_file(shell::CommandCall call) {
  shell::spawn_command_task(std::move(call), [](shell::CommandCall& c) -> shell::CommandResult {
    auto& app = shell::invoke_app_handle(c);
    // The relPath argument is taken before any file access. If taking it fails, the task ends with
    // that failure and the read never runs.
    BRENVO_TRY(const std::string rel_path, shell::take_string_arg(c, "read_watch_file", "relPath"));
    return read_watch_file(app, rel_path);
  });
}

}  // namespace brenvo::watch_folder
