#pragma once

// How a window the user closes is put away while the program keeps it: hidden when the desktop
// has a system tray to bring it back from, minimized otherwise, so that it stays in the task list
// and the user can reach it again. Any thread (the tray is asked through the application handle).

#include "shell/app.h"
#include "shell/window.h"

namespace brenvo::shell {

inline WindowRequestKind put_away_request(AppHandle& app) {
  return app.system_tray_available() ? WindowRequestKind::Hide : WindowRequestKind::Minimize;
}

}  // namespace brenvo::shell
