#pragma once

// The native objects pages make through the page API, on Qt: images (plugin:image|…), menus
// (plugin:menu|…) and tray icons (plugin:tray|…). Each lives in the application's resource table
// under the calling web view; a web view reaches only its own. A chosen menu item and a click on
// a page's tray icon reach that web view as the page events "menu://event" and "tray://event".
// All three run on the GUI thread; image decoding and encoding move on to a worker.

#include "shell/command.h"

namespace brenvo::shell::qt {

class QtApp;

// Each answers the call exactly once (now or from its task).
void run_image_command(QtApp& app, CommandCall& call);
void run_menu_command(QtApp& app, CommandCall& call);
void run_tray_command(QtApp& app, CommandCall& call);

}  // namespace brenvo::shell::qt
