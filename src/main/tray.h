#pragma once

// The tray icon: the way back to a hidden window "main" and the program's only way out.

#include <string>

#include "base/result.h"
#include "shell/app.h"

namespace brenvo {

// Makes the icon with its menu ("open" "Open Brenvo", "quit" "Quit"; right click only) and
// registers it with the application; fails with the tray shell's or the image decoder's text.
Status build_tray(shell::AppHandle& app);

void on_tray_menu_event(shell::AppHandle& app, const std::string& item_id);
void on_tray_icon_event(shell::AppHandle& app, const shell::TrayIconEvent& event);

// Shows and focuses window "main" without unminimizing it.
void show_main_window(shell::AppHandle& app);

}  // namespace brenvo
