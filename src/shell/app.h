#pragma once

// The application handle and builder: what the program's own logic sees of the window shell.
// Implemented by the Qt WebEngine shell (shell/qt) and by the fake shell of the unit tests.
//
// Threads: every handler the shell calls (set-up, window, page-load, navigation, new-window,
// tray, single-instance, app events) runs on the event-loop thread. The operations below may
// be called from any thread; the shell carries window work out on its event-loop thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "shell/managed_state.h"
#include "shell/platform_services.h"
#include "shell/webview.h"
#include "shell/window.h"

namespace brenvo::shell {

struct CommandCall;

using AppEventHandler = std::function<void(const std::string& payload)>;

class AppHandle {
 public:
  virtual ~AppHandle() = default;

  virtual std::optional<WindowRef> find_window_by_label(std::string_view label) = 0;
  // Hands the request to the event-loop thread and returns without waiting for it.
  // Fails only when it cannot be delivered (kRequestNotDelivered).
  virtual Status post_window_request(const WindowRef& window, WindowRequest request) = 0;
  // Asks the event-loop thread and waits for its answer.
  virtual Result<bool> query_window_maximized(const WindowRef& window) = 0;
  // Builds a web-view window; from a worker thread it waits for the event-loop thread.
  virtual Result<WindowRef> create_web_view_window(WebViewWindowSpec spec) = 0;
  // Installs the window-event handler of a window (replacing an earlier one).
  virtual Status set_window_event_handler(const WindowRef& window, WindowEventHandler handler) = 0;
  // Evaluates a script in the window's main frame without waiting for a result.
  virtual Status run_page_script(const WindowRef& window, std::string script) = 0;

  virtual void listen_app_event(std::string event, AppEventHandler handler) = 0;
  virtual void emit_app_event(const std::string& event, const std::string& payload) = 0;

  // Makes the tray icon; fails with the tray shell's text.
  virtual Status create_tray(TraySpec spec) = 0;
  // Whether the desktop has a system tray now, so that a hidden window can be brought back from
  // the tray icon. Asked afresh each time: a tray may come or go while the program runs.
  virtual bool system_tray_available() = 0;

  // The process's arguments as the system gave them, program name first.
  virtual std::vector<std::string> process_args() = 0;

  // Ends the event loop; the process exits with `code`.
  virtual void request_exit(int code) = 0;

  ManagedState& managed_state() { return state_; }
  template <class T>
  std::shared_ptr<T> lookup_managed_state() const {
    return state_.lookup<T>();
  }

 private:
  ManagedState state_;
};

// Called once per admitted page call; true when a command task now owns the call.
using InvokeHandler = std::function<bool(CommandCall& call)>;
// Runs once on the event-loop thread before the first window shows; an error stops the program.
using SetupHook = std::function<Status(AppHandle& app)>;

// `Context` is what the program hands the shell to run with; each shell names the type it is
// made for (the Qt shell: the program's application context).
template <class Context>
class AppBuilder {
 public:
  virtual ~AppBuilder() = default;
  virtual void install_service(ServiceSpec service) = 0;
  virtual void set_invoke_handler(InvokeHandler handler) = 0;
  virtual void set_setup(SetupHook hook) = 0;
  // Builds the application with the context and runs its event loop on this thread.
  // Returns the exit code, or the shell's error when the application cannot be built or run.
  // A failed set-up hook is reported by the shell itself (fatal text, exit code 101).
  virtual Result<int> run(std::unique_ptr<Context> context) = 0;
};

}  // namespace brenvo::shell
