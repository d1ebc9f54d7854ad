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
#include "shell/page_api/events.h"
#include "shell/page_api/resources.h"
#include "shell/page_call.h"
#include "shell/qt/app/gui_thread.h"

class QWebEngineProfile;

namespace brenvo::shell::qt {

class WebViewWindow;
class TrayIcon;
class LocalSchemeHandler;

class QtApp;

// GUI thread: the route of a "plugin:" key to the page API's command of that key, which then
// answers the call exactly once; false for a key without one, leaving the call untouched.
using PageApiRoute = bool (*)(QtApp& app, CommandCall& call);

class QtApp final : public AppHandle {
 public:
  // `admit` is the access check of `context`, as the page-call pipeline asks it; `page_api`
  // carries out the shell's own commands.
  QtApp(std::unique_ptr<context::AppContext> context, Admission admit, InvokeHandler invoke_handler,
        PageApiRoute page_api, std::vector<std::string> args);
  ~QtApp() override;  // after shut_down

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
  // GUI thread: the live windows, in the order they were made.
  std::vector<WebViewWindow*> window_widgets();

  // GUI thread: takes a page call from document `document` of `window`'s page through the
  // page-call pipeline, with the origin of the page the window shows now; the answer leaves
  // through `responder`.
  void handle_page_call(WebViewWindow& window, std::uint64_t document, std::string name, std::string args_json,
                        Responder responder);

  // GUI thread: the access check for a call of `name` from `window`'s page as it is now; the
  // refusal's text is the answer the call gets.
  Status admit_page_call(WebViewWindow& window, std::string_view name);

  // GUI thread: whether `window`'s page may start a window move (the title bar's drag region).
  bool admits_window_move(WebViewWindow& window);

  // GUI thread: a window's event goes to its handler; a Destroyed one also takes its label out
  // of the lookups at once (the window itself goes a moment later).
  void deliver_window_event(const WindowRef& ref, WindowEvent& event);
  // GUI thread: the window is gone (its `destroyed` signal); runs once per window.
  void forget_window(const WindowRef& ref);

  // GUI thread: the page events of the page API. Listeners are kept per web view and document;
  // `deliver_page_event` runs the page's own delivery in every web view whose document listens
  // for `event` (only those of window or web view `target` when given; never `skip`), for that
  // document only (WebViewWindow::run_script_in_document). `payload` is JSON text.
  page_api::EventHub& page_events() { return page_events_; }
  // GUI thread: the native objects pages hold by id (images, menus, trays); a document's go with
  // it (CommandCall::document names a call's), and a web view's with the web view.
  page_api::ResourceTable& page_resources() { return page_resources_; }
  void deliver_page_event(std::string_view event, const std::string& payload,
                          std::optional<std::string_view> target = std::nullopt, std::string_view skip = {});
  void deliver_page_event(std::string_view event, const nlohmann::json& payload,
                          std::optional<std::string_view> target = std::nullopt, std::string_view skip = {});

  // Any thread: a lifecycle event of the program ("activated", "state-changed") for the pages
  // that registered for it with plugin:app|register_listener (page event "app://<event>").
  void announce_app_lifecycle(std::string_view event, nlohmann::json payload);

  // GUI thread: ends the shell after the event loop has returned: later requests are refused,
  // windows, tray and web profile are released.
  void shut_down();

 private:
  struct WindowSlot {
    WindowRef ref;
    WebViewWindow* widget = nullptr;  // read and written on the GUI thread only
    WindowEventHandler handler;
    bool closed = false;  // closed and about to be deleted: no longer found by id or label
  };

  Result<WindowRef> create_window_here(WebViewWindowSpec spec);
  QWebEngineProfile* profile();

  std::unique_ptr<context::AppContext> context_;
  PageCallRoutes routes_;
  std::vector<std::string> args_;
  std::shared_ptr<GuiThread> gui_;

  std::mutex mutex_;  // guards the window registry and the app-event listeners
  std::map<std::uint64_t, WindowSlot> windows_;
  std::uint64_t next_window_id_ = 1;
  std::multimap<std::string, std::shared_ptr<AppEventHandler>> listeners_;

  // GUI thread only. The profile outlives every page made on it (released in shut_down).
  std::unique_ptr<QWebEngineProfile> profile_;
  LocalSchemeHandler* local_scheme_ = nullptr;
  std::vector<std::unique_ptr<TrayIcon>> trays_;
  page_api::EventHub page_events_;
  page_api::ResourceTable page_resources_;
};

}  // namespace brenvo::shell::qt
