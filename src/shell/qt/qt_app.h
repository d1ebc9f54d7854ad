#pragma once

// The application handle of the Qt WebEngine shell. Its operations may be called from any
// thread; window work is carried out on the GUI thread, and every handler of the program runs
// there.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "context/app_context.h"
#include "shell/app.h"
#include "shell/command.h"
#include "shell/qt/gui_thread.h"

class QWebEngineProfile;

namespace brenvo::shell::qt {

class WebViewWindow;
class TrayIcon;
class LocalSchemeHandler;

class QtApp final : public AppHandle {
 public:
  QtApp(std::unique_ptr<context::AppContext> context, InvokeHandler invoke_handler,
        std::vector<std::string> args);
  ~QtApp() override;

  // ---- AppHandle ----
  std::optional<WindowRef> find_window_by_label(std::string_view label) override;
  Status post_window_request(const WindowRef& window, WindowRequest request) override;
  Result<bool> query_window_maximized(const WindowRef& window) override;
  Result<WindowRef> create_web_view_window(WebViewWindowSpec spec) override;
  Status set_window_event_handler(const WindowRef& window, WindowEventHandler handler) override;
  Status run_page_script(const WindowRef& window, std::string script) override;
  void listen_app_event(std::string event, AppEventHandler handler) override;
  void emit_app_event(const std::string& event, const std::string& payload) override;
  Status create_tray(TraySpec spec) override;
  bool system_tray_available() override;
  std::vector<std::string> process_args() override;
  void request_exit(int code) override;

  // ---- the shell's own parts ----
  const context::AppContext& context() const { return *context_; }
  const std::shared_ptr<GuiThread>& gui() const { return gui_; }

  // GUI thread: the live window with this id or label, or null.
  WebViewWindow* window_widget(const WindowRef& ref);
  WebViewWindow* window_widget(std::string_view label);

  // GUI thread: admits a page call from `window`'s page and hands it on, answering every
  // refusal through `responder`.
  void dispatch_page_call(WebViewWindow& window, std::string name, std::string args_json,
                          Responder responder);

  // GUI thread: called by a window for its events, and once it is gone.
  void deliver_window_event(const WindowRef& ref, WindowEvent& event);
  void forget_window(const WindowRef& ref);

  // GUI thread: ends the shell after the event loop has returned: later requests are refused,
  // windows, tray and web profile are released.
  void shut_down();

 private:
  struct WindowSlot {
    WindowRef ref;
    WebViewWindow* widget = nullptr;  // read and written on the GUI thread only
    WindowEventHandler handler;
  };

  Result<WindowRef> create_window_here(WebViewWindowSpec spec);
  QWebEngineProfile* profile();

  std::unique_ptr<context::AppContext> context_;
  InvokeHandler invoke_handler_;
  std::vector<std::string> args_;
  std::shared_ptr<GuiThread> gui_;

  std::mutex mutex_;  // guards the window registry and the app-event listeners
  std::map<std::uint64_t, WindowSlot> windows_;
  std::uint64_t next_window_id_ = 1;
  std::multimap<std::string, std::shared_ptr<AppEventHandler>> listeners_;

  // GUI thread only.
  QWebEngineProfile* profile_ = nullptr;
  LocalSchemeHandler* local_scheme_ = nullptr;
  std::vector<std::unique_ptr<TrayIcon>> trays_;
};

}  // namespace brenvo::shell::qt
