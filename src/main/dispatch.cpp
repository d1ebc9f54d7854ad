#include "main/dispatch.h"

#include <string_view>
#include <utility>

namespace brenvo {

bool dispatch_command(shell::CommandCall& call, const CommandSpawners& spawners) {
  const std::string_view name = call.name;
  CommandSpawner chosen = nullptr;
  switch (name.size()) {
    case 9:
      if (name == "print_pdf") chosen = spawners.print_pdf;
      break;
    case 12:
      if (name == "window_close") chosen = spawners.window_close;
      break;
    case 13:
      if (name == "open_external") chosen = spawners.open_external;
      break;
    case 15:
      if (name == "set_badge_count")
        chosen = spawners.set_badge_count;
      else if (name == "window_minimize")
        chosen = spawners.window_minimize;
      else if (name == "window_maximize")
        chosen = spawners.window_maximize;
      else if (name == "read_watch_file")
        chosen = spawners.read_watch_file;
      break;
    case 17:
      if (name == "open_oauth_window")
        chosen = spawners.open_oauth_window;
      else if (name == "save_to_downloads")
        chosen = spawners.save_to_downloads;
      else if (name == "pick_watch_folder")
        chosen = spawners.pick_watch_folder;
      else if (name == "scan_watch_folder")
        chosen = spawners.scan_watch_folder;
      break;
    case 18:
      if (name == "clear_watch_folder") chosen = spawners.clear_watch_folder;
      break;
    case 19:
      if (name == "watch_folder_status") chosen = spawners.watch_folder_status;
      break;
    case 20:
      if (name == "set_default_mail_app") chosen = spawners.set_default_mail_app;
      break;
    case 23:
      if (name == "default_mail_app_status") chosen = spawners.default_mail_app_status;
      break;
    default:
      break;
  }
  if (!chosen) return false;
  chosen(std::move(call));
  return true;
}

}  // namespace brenvo
