// plugin:window|… : the queries and actions of a window (the caller's, or the one its "label"
// argument names), the screens and the pointer, and the labels of the program's windows. Sizes
// and positions are physical pixels.

#include <QScreen>
#include <QWindow>

#include "shell/qt/app/qt_app.h"
#include "shell/qt/page_api/page_commands.h"
#include "shell/qt/page_api/screen_queries.h"
#include "shell/qt/window/web_view_window.h"

namespace brenvo::shell::qt {
namespace {

using nlohmann::json;

// A window counts as resizable when its minimum and maximum sizes differ. A window fixed at
// 800×600 for both is not, so it also reports not maximizable and ignores
// internal_toggle_maximize.
bool is_resizable(const QWidget& window) { return window.minimumSize() != window.maximumSize(); }

template <WindowRequestKind Kind>
void window_request(QtApp& app, CommandCall& call) {
  // Each Kind becomes its own command that passes the target window a request of that kind with no
  // argument.
  window_action<[](WebViewWindow& w) { w.carry_out({Kind, std::nullopt}); }>(app, call);
}

// A query of the screens or the pointer, whichever window asks.
template <json (*Query)()>
void screen_query(QtApp&, CommandCall& call) {
  // No window is looked up, so a missing or unknown label cannot make this query fail.
  answer_invoke(call, to_json_text(Query()));
}

// Both x and y must be present and numeric. Whole and fractional numbers are both read as double,
// so {"x": 100, "y": 20.5} is accepted; anything else is answered with the error and no screen is
// queried.
void monitor_from_point(QtApp&, CommandCall& call) {
  const json& args = call_args(call);
  const auto x = args.find("x");
  const auto y = args.find("y");
  if (x == args.end() || y == args.end() || !x->is_number() || !y->is_number()) {
    return answer_invoke(call, fail_command("invalid args for command `monitor_from_point`: x and y must be numbers"));
  }
  answer_invoke(call, to_json_text(monitor_from_point_json(x->get<double>(), y->get<double>())));
}

void all_windows(QtApp& app, CommandCall& call) {
  json labels = json::array();
  // Labels come in the order window_widgets returns them; the result is an empty array when no
  // window is open.
  for (WebViewWindow* window : app.window_widgets()) labels.push_back(window->label());
  answer_invoke(call, to_json_text(labels));
}

using W = WebViewWindow;
using K = WindowRequestKind;

// Queries answer a JSON value through window_query, and requests and actions run through
// window_action. is_minimizable and is_closable answer true for every window; is_focused reports
// whether the window is active; scale_factor is the window's device pixel ratio.
constexpr PageCommand kCommands[] = {
    {"plugin:window|is_maximized", "isMaximized", window_query<[](W& w) -> json { return w.isMaximized(); }>},
    {"plugin:window|is_minimized", "isMinimized", window_query<[](W& w) -> json { return w.isMinimized(); }>},
    {"plugin:window|is_visible", "isVisible", window_query<[](W& w) -> json { return w.isVisible(); }>},
    {"plugin:window|is_focused", "isFocused", window_query<[](W& w) -> json { return w.isActiveWindow(); }>},
    {"plugin:window|is_fullscreen", "isFullscreen",
     window_query<[](W& w) -> json { return w.isFullScreen(); }>},
    {"plugin:window|is_decorated", "isDecorated", window_query<[](W& w) -> json { return w.decorated(); }>},
    {"plugin:window|is_resizable", "isResizable", window_query<[](W& w) -> json { return is_resizable(w); }>},
    // Five state queries that the page reaches through core.invoke alone.
    {"plugin:window|is_maximizable", "", window_query<[](W& w) -> json { return is_resizable(w); }>},
    {"plugin:window|is_minimizable", "", window_query<[](W&) -> json { return true; }>},
    {"plugin:window|is_closable", "", window_query<[](W&) -> json { return true; }>},
    {"plugin:window|is_enabled", "", window_query<[](W& w) -> json { return w.isEnabled(); }>},
    {"plugin:window|is_always_on_top", "",
     window_query<[](W& w) -> json { return w.windowFlags().testFlag(Qt::WindowStaysOnTopHint); }>},
    {"plugin:window|title", "title", window_query<[](W& w) -> json { return w.windowTitle().toStdString(); }>},
    {"plugin:window|inner_size", "innerSize", window_query<[](W& w) { return physical_size_json(w, w.size()); }>},
    {"plugin:window|outer_size", "outerSize",
     window_query<[](W& w) { return physical_size_json(w, w.frameGeometry().size()); }>},
    {"plugin:window|inner_position", "innerPosition",
     window_query<[](W& w) { return physical_position_json(w, w.geometry().topLeft()); }>},
    {"plugin:window|outer_position", "outerPosition",
     window_query<[](W& w) { return physical_position_json(w, w.frameGeometry().topLeft()); }>},
    {"plugin:window|scale_factor", "scaleFactor",
     window_query<[](W& w) -> json { return w.devicePixelRatioF(); }>},
    {"plugin:window|minimize", "minimize", window_request<K::Minimize>},
    {"plugin:window|maximize", "maximize", window_request<K::Maximize>},
    {"plugin:window|unmaximize", "unmaximize", window_request<K::Unmaximize>},
    {"plugin:window|show", "show", window_request<K::Show>},
    {"plugin:window|hide", "hide", window_request<K::Hide>},
    {"plugin:window|close", "close", window_request<K::Close>},
    {"plugin:window|set_focus", "setFocus", window_request<K::Focus>},
    // The drawn title bar's double press: maximize or restore, as the window allows.
    {"plugin:window|internal_toggle_maximize", "toggleMaximize", window_action<[](W& w) {
       // A fixed-size window ignores the double press and keeps its size and state.
       if (is_resizable(w)) w.toggle_maximize();
     }>},
    {"plugin:window|current_monitor", "currentMonitor",
     window_query<[](W& w) { return current_monitor_json(w); }>},
    {"plugin:window|available_monitors", "availableMonitors", screen_query<available_monitors_json>},
    {"plugin:window|primary_monitor", "primaryMonitor", screen_query<primary_monitor_json>},
    {"plugin:window|cursor_position", "cursorPosition", screen_query<cursor_position_json>},
    {"plugin:window|theme", "theme", screen_query<theme_json>},
    {"plugin:window|monitor_from_point", "monitorFromPoint", monitor_from_point},
    {"plugin:window|get_all_windows", "getAll", all_windows},
    // Mobile systems' scenes and activities.
    {"plugin:window|activity_name", "activityName", not_on_this_platform},
    {"plugin:window|scene_identifier", "sceneIdentifier", not_on_this_platform},
};

}  // namespace

const PageNamespace& window_page_api() {
  // Static and constexpr, so every caller gets the same table and it needs no set-up at run time.
  static constexpr PageNamespace kNamespace{"window", kCommands};
  return kNamespace;
}

}  // namespace brenvo::shell::qt
