/*
 * Routes the page's "plugin:" commands on the GUI thread. run_shell_command matches the key.
 * Window queries and actions run at once on the target window. Opening a link and notifications go
 * to workers started by spawn_command_task. The application name, version and identifier come from
 * the context's config. Any other key is tried with the WindowStateKeeper when one is managed,
 * then with the deep-link handler, and is otherwise refused. The window commands live in two
 * static tables built on first use; run_shell_command uses them to test membership and
 * run_window_command uses them to dispatch.
 */
#include "shell/qt/shell_commands.h"

#include <functional>
#include <string_view>
#include <unordered_map>

#include <QScreen>
#include <QWindow>

#include "platform/opener.h"
#include "shell/command_frame.h"
#include "shell/qt/qt_app.h"
#include "shell/qt/services/deep_links.h"
#include "shell/qt/services/notifications.h"
#include "shell/qt/services/window_state.h"
#include "shell/qt/web_view_window.h"
#include "shell/runtime.h"
#include "web/url.h"

namespace brenvo::shell::qt {
namespace {

using nlohmann::json;

// The window a window command acts on: the one named by a "label" argument, else the caller.
WebViewWindow* target_window(QtApp& app, WebViewWindow& caller, const CommandCall& call) {
  // A label that is not a string is ignored and the caller is used; an unknown label yields
  // whatever window_widget returns, and a null result is answered "window not found".
  if (const auto* args = std::get_if<json>(&call.args); args && args->is_object()) {
    const auto label = args->find("label");
    if (label != args->end() && label->is_string()) return app.window_widget(label->get<std::string>());
  }
  return &caller;
}

// Logical size times the pixel ratio, rounded: 800 at ratio 1.25 gives 1000, and 801 gives
// 1001.25, which becomes 1001.
json physical_size(const QWidget& window, const QSize& size) {
  const double ratio = window.devicePixelRatioF();
  return {{"width", static_cast<int>(size.width() * ratio + 0.5)},
          {"height", static_cast<int>(size.height() * ratio + 0.5)}};
}

json physical_position(const QWidget& window, const QPoint& point) {
  const double ratio = window.devicePixelRatioF();
  // Positions are truncated, not rounded: 101 at ratio 1.5 gives 151.5, which becomes 151.
  return {{"x", static_cast<int>(point.x() * ratio)}, {"y", static_cast<int>(point.y() * ratio)}};
}

// A window whose minimum and maximum sizes are equal counts as fixed; is_maximizable uses the same
// test.
bool is_resizable(const QWidget& window) { return window.minimumSize() != window.maximumSize(); }

using WindowQuery = std::function<json(WebViewWindow&)>;
using WindowAction = std::function<void(WebViewWindow&)>;

const std::unordered_map<std::string_view, WindowQuery>& window_queries() {
  // The static local is built once, on the first call, and its string_view keys point at string
  // literals that live for the whole program.
  static const std::unordered_map<std::string_view, WindowQuery> queries = {
      {"is_maximized", [](WebViewWindow& w) -> json { return w.isMaximized(); }},
      {"is_minimized", [](WebViewWindow& w) -> json { return w.isMinimized(); }},
      {"is_visible", [](WebViewWindow& w) -> json { return w.isVisible(); }},
      {"is_focused", [](WebViewWindow& w) -> json { return w.isActiveWindow(); }},
      {"is_fullscreen", [](WebViewWindow& w) -> json { return w.isFullScreen(); }},
      {"is_decorated", [](WebViewWindow& w) -> json { return w.decorated(); }},
      {"is_resizable", [](WebViewWindow& w) -> json { return is_resizable(w); }},
      {"is_maximizable", [](WebViewWindow& w) -> json { return is_resizable(w); }},
      {"is_minimizable", [](WebViewWindow&) -> json { return true; }},
      {"is_closable", [](WebViewWindow&) -> json { return true; }},
      {"is_enabled", [](WebViewWindow& w) -> json { return w.isEnabled(); }},
      {"is_always_on_top",
       [](WebViewWindow& w) -> json { return w.windowFlags().testFlag(Qt::WindowStaysOnTopHint); }},
      {"title", [](WebViewWindow& w) -> json { return w.windowTitle().toStdString(); }},
      {"inner_size", [](WebViewWindow& w) -> json { return physical_size(w, w.size()); }},
      {"outer_size", [](WebViewWindow& w) -> json { return physical_size(w, w.frameGeometry().size()); }},
      {"inner_position",
       [](WebViewWindow& w) -> json { return physical_position(w, w.geometry().topLeft()); }},
      {"outer_position",
       [](WebViewWindow& w) -> json { return physical_position(w, w.frameGeometry().topLeft()); }},
      {"scale_factor", [](WebViewWindow& w) -> json { return w.devicePixelRatioF(); }},
  };
  return queries;
}

const std::unordered_map<std::string_view, WindowAction>& window_actions() {
  // Builds an action that sends the given request kind, with no extra value, to the window's
  // carry_out.
  static const auto request = [](WindowRequestKind kind) {
    return [kind](WebViewWindow& w) { w.carry_out({kind, std::nullopt}); };
  };
  static const std::unordered_map<std::string_view, WindowAction> actions = {
      {"minimize", request(WindowRequestKind::Minimize)},
      {"maximize", request(WindowRequestKind::Maximize)},
      {"unmaximize", request(WindowRequestKind::Unmaximize)},
      {"show", request(WindowRequestKind::Show)},
      {"hide", request(WindowRequestKind::Hide)},
      {"close", request(WindowRequestKind::Close)},
      {"set_focus", request(WindowRequestKind::Focus)},
      // The drawn title bar's double press: maximize or restore, as the window allows.
      {"internal_toggle_maximize",
       [](WebViewWindow& w) {
         // A fixed-size window ignores the double press.
         if (is_resizable(w)) w.toggle_maximize();
       }},
  };
  return actions;
}

// Schemes that `plugin:shell|open` hands to the system: web, mail and telephone addresses.
bool may_open(const web::Url& url) {
  const std::string& scheme = url.scheme();
  // The scheme is compared exactly against these four names; web::parse_url supplies it.
  return scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "tel";
}

void answer(CommandCall& call, CommandResult result) {
  // Turns a CommandResult into an Answer: the value becomes a success body, and an error becomes a
  // failure carrying its message.
  answer_invoke(call, result ? Answer::success(std::move(result).value())
                             : Answer::failure(std::move(result).error().message));
}

void run_window_command(QtApp& app, WebViewWindow& caller, std::string_view command, CommandCall& call) {
  WebViewWindow* window = target_window(app, caller, call);
  if (!window) {
    answer_invoke(call, Answer::failure("window not found"));
    return;
  }
  // Queries are looked up first. at() relies on run_shell_command having confirmed that the
  // command is in one of the two tables.
  if (const auto query = window_queries().find(command); query != window_queries().end()) {
    answer(call, to_json_text(query->second(*window)));
    return;
  }
  window_actions().at(command)(*window);
  // Actions answer null as soon as carry_out returns.
  answer(call, null_body());
}

void run_shell_open(CommandCall call) {
  // The system's handler may take its time to accept: a worker waits for it, not the GUI thread.
  spawn_command_task(std::move(call), [](CommandCall& call) -> CommandResult {
    // The link comes from the "path" argument.
    auto target = take_string_arg(call, "plugin:shell|open", "path");
    if (!target) return Failure{std::move(target).error()};
    auto url = web::parse_url(*target);
    // Unparsable links and other schemes are refused before the system is asked, for example a
    // file: link.
    if (!url || !may_open(*url)) {
      return Failure{CommandError("Only http, https, mailto and tel addresses can be opened")};
    }
    Status opened = platform::system_open(*target);
    if (!opened) return Failure{CommandError(opened.error())};
    return null_body();
  });
}

// A desktop notification may wait a few seconds for the notification server: a worker waits.
void run_notification_command(CommandCall call) {
  spawn_command_task(std::move(call), [](CommandCall& call) -> CommandResult {
    static const nlohmann::json kNoArgs = nlohmann::json::object();
    // Arguments that are not JSON are read as an empty object, which notify refuses with "A
    // notification needs a title or a body".
    const auto* args = std::get_if<nlohmann::json>(&call.args);
    // The optional is dereferenced without a check: only keys starting with "plugin:notification|"
    // reach here, and for those handle_notification_command always returns a value.
    Answer answer = *handle_notification_command(call.name, args ? *args : kNoArgs);
    // A failed Answer carries its message in the body, which becomes the task's error.
    if (!answer.ok) return Failure{CommandError(std::move(answer.body))};
    return std::move(answer.body);
  });
}

}  // namespace

std::string not_available_text(std::string_view key) {
  std::string text = "Command ";
  // For example, "plugin:window|center" gives "Command plugin:window|center is not available in
  // this shell".
  text.append(key).append(" is not available in this shell");
  return text;
}

void run_shell_command(QtApp& app, WebViewWindow& caller, CommandCall call) {
  constexpr std::string_view kWindow = "plugin:window|";
  const std::string_view key = call.name;
  if (key.starts_with(kWindow)) {
    const std::string_view command = key.substr(kWindow.size());
    // A window key that is in neither table does not return here; it falls through to the
    // managed-state and deep-link handlers below.
    if (window_queries().contains(command) || window_actions().contains(command)) {
      run_window_command(app, caller, command, call);
      return;
    }
  } else if (key == "plugin:shell|open") {
    run_shell_open(std::move(call));
    return;
  } else if (key == "plugin:app|name") {
    answer(call, to_json_text(app.context().config.product_name));
    return;
  } else if (key == "plugin:app|version") {
    answer(call, to_json_text(app.context().config.version));
    return;
  } else if (key == "plugin:app|identifier") {
    answer(call, to_json_text(app.context().config.identifier));
    return;
  } else if (key.starts_with("plugin:notification|")) {
    run_notification_command(std::move(call));
    return;
  }
  static const nlohmann::json kNoArgs = nlohmann::json::object();
  const auto* json_args = std::get_if<nlohmann::json>(&call.args);
  const nlohmann::json& args = json_args ? *json_args : kNoArgs;
  // The window-state handler is asked only when a WindowStateKeeper is in managed state, and it
  // answers only the keys it knows.
  if (auto window_states = app.lookup_managed_state<WindowStateKeeper>()) {
    if (auto handled = window_states->handle_command(key, args)) {
      answer_invoke(call, std::move(*handled));
      return;
    }
  }
  // When no DeepLinkService is managed, the handler receives a null pointer.
  if (auto handled = handle_deep_link_command(key, args, app.lookup_managed_state<DeepLinkService>().get())) {
    answer_invoke(call, std::move(*handled));
    return;
  }
  // Every key that no handler takes is refused by name, so each call is answered exactly once.
  answer_invoke(call, Answer::failure(not_available_text(key)));
}

}  // namespace brenvo::shell::qt
