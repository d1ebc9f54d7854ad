#pragma once

// The set-up step: runs once on the event-loop thread before any window exists. It opens window
// "main" on the application address (the downloads and prints its web engine starts by itself go
// through the program: engine_requests.h), makes closing it hide it, builds the tray, listens for
// deep links and routes the links the program was started with.

#include <string>

#include "base/result.h"
#include "main/fatal_stop.h"
#include "shell/app.h"

namespace brenvo {

// What start-up hands to the set-up step, in this order.
struct SetupCapture {
  std::string app_address;
  std::string title_bar_script;
  std::string bridge_script;
};

// An invalid application address is a fatal stop ("Invalid BRENVO_URL: " + the parse error)
// before any window or tray exists. Other failures (window "main" or the tray cannot be built)
// are returned for the shell to report.
Status setup_app(shell::AppHandle& app, const SetupCapture& capture, const FatalStop& fatal = exit_fatally);

// The window-event handler of window "main": a close request hides the window instead.
void on_main_window_event(shell::AppHandle& app, shell::WindowEvent& event);

}  // namespace brenvo
