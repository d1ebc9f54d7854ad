/*
 * Maps each "plugin:" key that the Qt shell handles to a run function, and dispatches page calls
 * through that table. Builders such as window_query, window_action, gui_command and screen_query
 * wrap a plain function into the common run signature. The wrapped function finds the target
 * window where needed, turns the result into JSON text and answers the call once. Commands that
 * may block, such as opening links and notifications, instead move the call into a worker with
 * spawn_command_task, and the task answers it. The table is a function-local static built on first
 * use, and a second static indexes it by key, so run_shell_command is a single hash lookup.
 */
#include "shell/qt/page_api/shell_commands.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <QScreen>
#include <QtGlobal>
#include <QtWebEngineCore/qtwebenginecoreglobal.h>
#include <QWindow>

#include "platform/opener.h"
#include "product/product.h"
#include "context/shell_config.h"
#include "shell/command_frame.h"
#include "shell/page_api/bundle_type.h"
#include "shell/page_api/directories.h"
#include "shell/page_api/events.h"
#include "shell/page_api/path_commands.h"
#include "shell/page_call.h"
#include "shell/qt/page_api/page_objects.h"
#include "shell/qt/app/qt_app.h"
#include "shell/qt/page_api/screen_queries.h"
#include "shell/qt/desktop_services/deep_links.h"
#include "shell/qt/desktop_services/notifications.h"
#include "shell/qt/desktop_services/window_state.h"
#include "shell/qt/window/web_view_window.h"
#include "shell/runtime.h"
#include "web/url.h"

namespace brenvo::shell::qt {
namespace {

using nlohmann::json;

// The window a window command acts on: the one named by a "label" argument, else the caller.
WebViewWindow* target_window(QtApp& app, const CommandCall& call) {
  // A string "label" argument takes precedence over the calling window, so a page can act on
  // another window by name. Arguments that are absent, not JSON or not an object fall through to
  // the caller's own window.
  if (const auto* args = std::get_if<json>(&call.args); args && args->is_object()) {
    const auto label = args->find("label");
    if (label != args->end() && label->is_string()) return app.window_widget(label->get<std::string>());
  }
  // With neither a label nor a calling window, there is no target, and the builders answer "window
  // not found".
  return call.window ? app.window_widget(*call.window) : nullptr;
}

json physical_size(const QWidget& window, const QSize& size) {
  const double ratio = window.devicePixelRatioF();
  // Adds 0.5 before truncating, so width 801 at ratio 1.25 (1001.25) gives 1001, and 101 at ratio
  // 1.5 (151.5) gives 152.
  return {{"width", static_cast<int>(size.width() * ratio + 0.5)},
          {"height", static_cast<int>(size.height() * ratio + 0.5)}};
}

json physical_position(const QWidget& window, const QPoint& point) {
  const double ratio = window.devicePixelRatioF();
  // Truncates toward zero: y 3 at ratio 1.5 is 4.5, which gives 4.
  return {{"x", static_cast<int>(point.x() * ratio)}, {"y", static_cast<int>(point.y() * ratio)}};
}

// A window whose minimum and maximum sizes are equal is fixed-size. The maximizable query and the
// title-bar toggle reuse this test, so a fixed window reports it cannot maximize and ignores the
// toggle.
bool is_resizable(const QWidget& window) { return window.minimumSize() != window.maximumSize(); }

// Schemes that `plugin:shell|open` hands to the system: web, mail and telephone addresses.
bool may_open(const web::Url& url) {
  const std::string_view scheme = url.scheme();
  return scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "tel";
}

// Calls whose args hold the variant's non-JSON alternative read as an empty object, so key lookups
// simply miss. The static keeps the returned reference valid after the call.
const nlohmann::json& json_args(const CommandCall& call) {
  static const nlohmann::json kNoArgs = nlohmann::json::object();
  const auto* args = std::get_if<nlohmann::json>(&call.args);
  return args ? *args : kNoArgs;
}

// GUI thread: carries out one admitted call of its key and answers it, or hands it to a task.
using ShellCommandRun = std::function<void(QtApp& app, CommandCall& call)>;

// The key views the string literals written in the table, which live for the whole program, so the
// index built from these keys never dangles.
struct ShellCommand {
  std::string_view key;
  ShellCommandRun run;
};

ShellCommand window_query(std::string_view key, std::function<json(WebViewWindow&)> query) {
  // The query is moved into the lambda once, when the table is built, and is then shared by every
  // call of that key.
  return {key, [query = std::move(query)](QtApp& app, CommandCall& call) {
            WebViewWindow* window = target_window(app, call);
            // Returning here keeps the query from running on a missing window, so each call gets
            // exactly one answer.
            if (!window) return answer_invoke(call, Failure{CommandError("window not found")});
            answer_invoke(call, to_json_text(query(*window)));
          }};
}

ShellCommand window_action(std::string_view key, std::function<void(WebViewWindow&)> action) {
  return {key, [action = std::move(action)](QtApp& app, CommandCall& call) {
            WebViewWindow* window = target_window(app, call);
            if (!window) return answer_invoke(call, Failure{CommandError("window not found")});
            action(*window);
            // An action always answers null once it returns; any result of the action is not
            // reported.
            answer_invoke(call, null_body());
          }};
}

ShellCommand window_request(std::string_view key, WindowRequestKind kind) {
  // The request carries only its kind with no value, and the call is answered as soon as carry_out
  // returns.
  return window_action(key, [kind](WebViewWindow& w) { w.carry_out({kind, std::nullopt}); });
}

void run_shell_open(QtApp&, CommandCall& call) {
  // The system's handler may take its time to accept: a worker waits for it, not the GUI thread.
  spawn_command_task(std::move(call), [](CommandCall& call) -> CommandResult {
    auto target = take_string_arg(call, "plugin:shell|open", "path");
    // Argument errors, such as a missing or non-string "path", reach the page as the failure,
    // before any parsing.
    if (!target) return Failure{std::move(target).error()};
    auto url = web::parse_url(*target);
    if (!url || !may_open(*url)) {
      return Failure{CommandError("Only http, https, mailto and tel addresses can be opened")};
    }
    // Even a well-formed address fails if the desktop opener reports an error, and that error text
    // is what the page sees.
    Status opened = platform::system_open(*target);
    if (!opened) return Failure{CommandError(opened.error())};
    return null_body();
  });
}

// A desktop notification may wait a few seconds for the notification server: a worker waits.
void run_notification_command(QtApp& app, CommandCall& call) {
  auto notifications = app.lookup_managed_state<NotificationService>();
  // The service is optional managed state. Without it, the call is answered at once on the GUI
  // thread and no worker is started.
  if (!notifications) return answer_invoke(call, Failure{CommandError(not_available_text(call.name))});
  // The handle found above is captured by value, so the worker uses the same service the check
  // saw.
  spawn_command_task(std::move(call), [notifications](CommandCall& call) -> CommandResult {
    return *notifications->handle_command(call.name, json_args(call), call.webview_label);
  });
}

void run_window_state_command(QtApp& app, CommandCall& call) {
  auto window_states = app.lookup_managed_state<WindowStateKeeper>();
  if (!window_states) return answer_invoke(call, Failure{CommandError(not_available_text(call.name))});
  // Window-state commands run directly on the GUI thread, unlike notifications.
  answer_invoke(call, *window_states->handle_command(call.name, json_args(call)));
}

void run_deep_link_command(QtApp& app, CommandCall& call) {
  // The deep-link service pointer is passed on even when it is null; no availability check is made
  // here.
  answer_invoke(call, *handle_deep_link_command(call.name, json_args(call),
                                                app.lookup_managed_state<DeepLinkService>().get()));
}

// plugin:path|<command>: the path helpers, resolved against the program's working folder and the
// desktop's folders as they are at the moment of the call.
ShellCommand path_command(std::string_view key) {
  return {key, [](QtApp& app, CommandCall& call) {
            // Strips the "plugin:path|" prefix, so "plugin:path|join" leaves "join". This holds
            // because path_command is only given keys with that prefix.
            const std::string_view command = std::string_view(call.name).substr(std::string_view("plugin:path|").size());
            std::error_code error;
            // The error_code overload reports failure instead of throwing; "/" then stands in as
            // the working folder.
            const std::string working_folder = std::filesystem::current_path(error).string();
            // The folders are passed as a callable rather than a value, so they are looked up only
            // when run_path_command calls it.
            const auto folders = [&app] {
              return page_api::desktop_folders_of_this_process(app.context().config.identifier);
            };
            answer_invoke(call, page_api::run_path_command(command, call, error ? "/" : working_folder, folders));
          }};
}

// ---- page events ----

Result<std::string, CommandError> event_name_arg(const CommandCall& call, std::string_view command) {
  BRENVO_TRY(std::string name, take_string_arg(call, command, "event"));
  // Names refused by check_event_name fail the call with that check's own error text.
  if (auto checked = page_api::check_event_name(name); !checked) return fail_command(checked.error());
  return name;
}

Result<std::uint64_t, CommandError> handler_id_arg(const CommandCall& call, std::string_view command,
                                                   std::string_view key) {
  const json& args = json_args(call);
  const auto found = args.find(key);
  // Only unsigned JSON integers pass: -1, 1.5 and "7" are all refused with the same message.
  if (found == args.end() || !found->is_number_unsigned()) {
    return fail_command("invalid args `" + std::string(key) + "` for command `" + std::string(command) +
                        "`: expected a listener id (a whole number)");
  }
  return found->get<std::uint64_t>();
}

const json& payload_of(const CommandCall& call) {
  // A missing payload is delivered as JSON null. The static makes the returned reference outlive
  // the call.
  static const json kNull = nullptr;
  const json& args = json_args(call);
  const auto found = args.find("payload");
  return found == args.end() ? kNull : *found;
}

// The caller's document listens for `event` with its handler `handler`.
CommandResult add_page_listener(QtApp& app, const CommandCall& call, const std::string& event, std::uint64_t handler) {
  // The owner window is the calling window's label, or the web view label when the call carries no
  // window. Each window here is one web view labelled as its window, so the two agree.
  const std::string window = call.window ? call.window->label : call.webview_label;
  // The owner also records the caller's current document, as given by page_document for that web
  // view.
  const page_api::ListenerOwner owner{window, call.webview_label, app.page_document(call.webview_label)};
  if (auto added = app.page_events().listen(owner, event, handler); !added) return fail_command(added.error());
  // On success the page gets its own handler id back as the answer.
  return to_json_text(handler);
}

CommandResult listen(QtApp& app, CommandCall& call) {
  BRENVO_TRY(const std::string event, event_name_arg(call, "listen"));
  BRENVO_TRY(const std::uint64_t handler, handler_id_arg(call, "listen", "handler"));
  return add_page_listener(app, call, event, handler);
}

CommandResult unlisten(QtApp& app, CommandCall& call) {
  BRENVO_TRY(const std::string event, event_name_arg(call, "unlisten"));
  BRENVO_TRY(const std::uint64_t handler, handler_id_arg(call, "unlisten", "eventId"));
  // The removal result is not checked, so unlistening an unknown handler still answers null.
  app.page_events().unlisten(call.webview_label, event, handler);
  return null_body();
}

// The page has already handed the event to its own listeners; every other web view gets it here.
CommandResult emit_event(QtApp& app, CommandCall& call) {
  BRENVO_TRY(const std::string event, event_name_arg(call, "emit"));
  app.deliver_page_event(event, payload_of(call), std::nullopt, call.webview_label);
  return null_body();
}

CommandResult emit_event_to(QtApp& app, CommandCall& call) {
  BRENVO_TRY(const std::string event, event_name_arg(call, "emit_to"));
  const json& args = json_args(call);
  const auto target = args.find("target");
  std::string label;
  // The target may be a bare label or an object with a string label: "main" and {"label":"main"}
  // both reach "main". Any other shape fails before anything is delivered.
  if (target != args.end() && target->is_string()) {
    label = target->get<std::string>();
  } else if (target != args.end() && target->is_object() && target->contains("label") && (*target)["label"].is_string()) {
    label = (*target)["label"].get<std::string>();
  } else {
    return fail_command("invalid args `target` for command `emit_to`: expected a window or web view label");
  }
  app.deliver_page_event(event, payload_of(call), label);
  return null_body();
}

ShellCommand gui_command(std::string_view key, CommandResult (*run)(QtApp&, CommandCall&)) {
  // The function runs synchronously on the GUI thread, and whatever it returns, success or
  // failure, is the answer.
  return {key, [run](QtApp& app, CommandCall& call) { answer_invoke(call, run(app, call)); }};
}

// A command of mobile systems: answered, never carried out.
ShellCommand not_on_this_platform(std::string_view key) {
  return {key, [](QtApp&, CommandCall& call) {
            // The answer names the full key, for example "plugin:window|activity_name is not on
            // this platform".
            answer_invoke(call, fail_command(std::string(call.name) + " is not on this platform"));
          }};
}

ShellCommand screen_query(std::string_view key, std::function<json()> query) {
  // Screen queries ignore the app and the call's arguments; only the query's JSON is answered.
  return {key, [query = std::move(query)](QtApp&, CommandCall& call) { answer_invoke(call, to_json_text(query())); }};
}

void run_monitor_from_point(QtApp&, CommandCall& call) {
  const json& args = json_args(call);
  const auto x = args.find("x");
  const auto y = args.find("y");
  // Both coordinates must be JSON numbers, either integers or floats, and both are read as
  // doubles.
  if (x == args.end() || y == args.end() || !x->is_number() || !y->is_number()) {
    return answer_invoke(call, fail_command("invalid args for command `monitor_from_point`: x and y must be numbers"));
  }
  answer_invoke(call, to_json_text(monitor_from_point_json(x->get<double>(), y->get<double>())));
}

// plugin:resources|close: the page lets go of a native object it holds by id.
CommandResult close_resource(QtApp& app, CommandCall& call) {
  const json& args = json_args(call);
  const auto rid = args.find("rid");
  // An id that does not fit in ResourceId is refused here rather than being narrowed into a
  // different id by get<ResourceId>().
  if (rid == args.end() || !rid->is_number_unsigned() || rid->get<std::uint64_t>() > std::numeric_limits<page_api::ResourceId>::max()) {
    return fail_command("invalid args `rid` for command `close`: expected a resource id (a whole number)");
  }
  // resource_owner ties the close to the caller; page_resources decides whether that owner holds
  // the id, and its error text is passed through.
  if (auto closed = app.page_resources().close(resource_owner(app, call), rid->get<page_api::ResourceId>()); !closed) {
    return fail_command(closed.error());
  }
  return null_body();
}

// ---- app ----

// The program's lifecycle events a page may register for; each reaches the page as "app://<name>".
constexpr std::string_view kLifecycleEvents[] = {"activated", "state-changed"};

Result<std::string, CommandError> lifecycle_event_arg(const CommandCall& call, std::string_view command) {
  BRENVO_TRY(std::string event, take_string_arg(call, command, "event"));
  for (std::string_view known : kLifecycleEvents) {
    if (event == known) return "app://" + event;
  }
  return fail_command("unknown application event `" + event + "`: expected activated or state-changed");
}

CommandResult register_app_listener(QtApp& app, CommandCall& call) {
  BRENVO_TRY(const std::string event, lifecycle_event_arg(call, "register_listener"));
  BRENVO_TRY(const std::uint64_t handler, handler_id_arg(call, "register_listener", "handler"));
  // Lifecycle listeners go into the same page-events registry as plain events, under the prefixed
  // name.
  return add_page_listener(app, call, event, handler);
}

CommandResult remove_app_listener(QtApp& app, CommandCall& call) {
  BRENVO_TRY(const std::string event, lifecycle_event_arg(call, "remove_listener"));
  BRENVO_TRY(const std::uint64_t handler, handler_id_arg(call, "remove_listener", "handler"));
  // As with unlisten, removing an unknown handler is not an error.
  app.page_events().unlisten(call.webview_label, event, handler);
  return null_body();
}

// The toolkit and web engine this shell runs on, as the window shell's version text.
json desktop_version() {
  // The three version strings Qt reports are joined with "; " into one JSON string.
  return "Qt " + std::string(qVersion()) + "; Qt WebEngine " + std::string(qWebEngineVersion()) + "; Chromium " +
         std::string(qWebEngineChromiumVersion());
}

// ---- windows and web views ----

json all_windows(QtApp& app) {
  json labels = json::array();
  // Labels come in the order window_widgets gives them.
  for (WebViewWindow* window : app.window_widgets()) labels.push_back(window->label());
  return labels;
}

// Each window of this shell is one web view, labelled as its window.
json all_webviews(QtApp& app) {
  json views = json::array();
  for (WebViewWindow* window : app.window_widgets()) {
    // Both fields carry the same label, because each window holds exactly one web view.
    views.push_back({{"label", window->label()}, {"windowLabel", window->label()}});
  }
  return views;
}

ShellCommand app_query(std::string_view key, std::function<json(QtApp&)> query) {
  return {key, [query = std::move(query)](QtApp& app, CommandCall& call) { answer_invoke(call, to_json_text(query(app))); }};
}

// The developer tools show and change everything a signed-in page holds; a page may open them
// only when the user started the program asking for them.
bool devtools_allowed() {
  const char* wanted = std::getenv("BRENVO_DEVTOOLS");
  // Only the exact value "1" turns the tools on; "true", "yes" or an empty value leave them off.
  // The variable is read on every call, not cached.
  return wanted && std::string_view(wanted) == "1";
}

void run_toggle_devtools(QtApp& app, CommandCall& call) {
  WebViewWindow* window = target_window(app, call);
  // The window is checked before the setting, so a missing web view reports that even when the
  // tools are off.
  if (!window) return answer_invoke(call, Failure{CommandError("webview not found")});
  if (!devtools_allowed()) {
    return answer_invoke(call, fail_command("The developer tools are off; start Brenvo with BRENVO_DEVTOOLS=1 to use them"));
  }
  window->toggle_devtools();
  answer_invoke(call, null_body());
}

ShellCommandRun app_detail(std::string context::ShellConfig::*field) {
  // A pointer to a data member lets one helper serve name, version and identifier;
  // &ShellConfig::version reads config.version of the running app.
  return [field](QtApp& app, CommandCall& call) { answer_invoke(call, to_json_text(app.context().config.*field)); };
}

// Every "plugin:" key this shell carries out. Any other admitted "plugin:" key is answered as not
// available by the page-call pipeline.
const std::vector<ShellCommand>& shell_commands() {
  using K = WindowRequestKind;
  // Built once on first use. The index stores addresses of these elements, so the vector must not
  // change after it is built.
  static const std::vector<ShellCommand> commands = {
      window_query("plugin:window|is_maximized", [](WebViewWindow& w) -> json { return w.isMaximized(); }),
      window_query("plugin:window|is_minimized", [](WebViewWindow& w) -> json { return w.isMinimized(); }),
      window_query("plugin:window|is_visible", [](WebViewWindow& w) -> json { return w.isVisible(); }),
      window_query("plugin:window|is_focused", [](WebViewWindow& w) -> json { return w.isActiveWindow(); }),
      window_query("plugin:window|is_fullscreen", [](WebViewWindow& w) -> json { return w.isFullScreen(); }),
      window_query("plugin:window|is_decorated", [](WebViewWindow& w) -> json { return w.decorated(); }),
      window_query("plugin:window|is_resizable", [](WebViewWindow& w) -> json { return is_resizable(w); }),
      window_query("plugin:window|is_maximizable", [](WebViewWindow& w) -> json { return is_resizable(w); }),
      window_query("plugin:window|is_minimizable", [](WebViewWindow&) -> json { return true; }),
      window_query("plugin:window|is_closable", [](WebViewWindow&) -> json { return true; }),
      window_query("plugin:window|is_enabled", [](WebViewWindow& w) -> json { return w.isEnabled(); }),
      window_query("plugin:window|is_always_on_top",
                   [](WebViewWindow& w) -> json { return w.windowFlags().testFlag(Qt::WindowStaysOnTopHint); }),
      window_query("plugin:window|title", [](WebViewWindow& w) -> json { return w.windowTitle().toStdString(); }),
      window_query("plugin:window|inner_size", [](WebViewWindow& w) -> json { return physical_size(w, w.size()); }),
      window_query("plugin:window|outer_size",
                   [](WebViewWindow& w) -> json { return physical_size(w, w.frameGeometry().size()); }),
      window_query("plugin:window|inner_position",
                   [](WebViewWindow& w) -> json { return physical_position(w, w.geometry().topLeft()); }),
      window_query("plugin:window|outer_position",
                   [](WebViewWindow& w) -> json { return physical_position(w, w.frameGeometry().topLeft()); }),
      window_query("plugin:window|scale_factor", [](WebViewWindow& w) -> json { return w.devicePixelRatioF(); }),
      window_request("plugin:window|minimize", K::Minimize),
      window_request("plugin:window|maximize", K::Maximize),
      window_request("plugin:window|unmaximize", K::Unmaximize),
      window_request("plugin:window|show", K::Show),
      window_request("plugin:window|hide", K::Hide),
      window_request("plugin:window|close", K::Close),
      window_request("plugin:window|set_focus", K::Focus),
      // The drawn title bar's double press: maximize or restore, as the window allows.
      window_action("plugin:window|internal_toggle_maximize",
                    [](WebViewWindow& w) {
                      // A fixed-size window ignores the toggle, but the call is still answered
                      // with null.
                      if (is_resizable(w)) w.toggle_maximize();
                    }),
      window_query("plugin:window|current_monitor", [](WebViewWindow& w) -> json { return current_monitor_json(w); }),
      screen_query("plugin:window|available_monitors", available_monitors_json),
      screen_query("plugin:window|primary_monitor", primary_monitor_json),
      screen_query("plugin:window|cursor_position", cursor_position_json),
      screen_query("plugin:window|theme", theme_json),
      {"plugin:window|monitor_from_point", run_monitor_from_point},
      not_on_this_platform("plugin:window|activity_name"),
      not_on_this_platform("plugin:window|scene_identifier"),
      path_command("plugin:path|basename"),
      path_command("plugin:path|dirname"),
      path_command("plugin:path|extname"),
      path_command("plugin:path|is_absolute"),
      path_command("plugin:path|normalize"),
      path_command("plugin:path|join"),
      path_command("plugin:path|resolve"),
      path_command("plugin:path|resolve_directory"),
      gui_command("plugin:event|listen", listen),
      gui_command("plugin:event|unlisten", unlisten),
      gui_command("plugin:event|emit", emit_event),
      gui_command("plugin:event|emit_to", emit_event_to),
      gui_command("plugin:resources|close", close_resource),
      {"plugin:shell|open", run_shell_open},
      {"plugin:app|name", app_detail(&context::ShellConfig::product_name)},
      {"plugin:app|version", app_detail(&context::ShellConfig::version)},
      {"plugin:app|identifier", app_detail(&context::ShellConfig::identifier)},
      app_query("plugin:app|bundle_type",
                [](QtApp&) -> json {
                  auto type = page_api::bundle_type_of_this_process(product::kDebianPackage);
                  // When the bundle type cannot be determined, the page gets JSON null.
                  return type ? json(*type) : json(nullptr);
                }),
      app_query("plugin:app|supports_multiple_windows", [](QtApp&) -> json { return true; }),
      app_query("plugin:app|desktop_version", [](QtApp&) { return desktop_version(); }),
      gui_command("plugin:app|register_listener", register_app_listener),
      gui_command("plugin:app|remove_listener", remove_app_listener),
      app_query("plugin:window|get_all_windows", all_windows),
      app_query("plugin:webview|get_all_webviews", all_webviews),
      window_query("plugin:webview|webview_position", [](WebViewWindow& w) -> json { return physical_position(w, {0, 0}); }),
      window_query("plugin:webview|webview_size", [](WebViewWindow& w) -> json { return physical_size(w, w.size()); }),
      {"plugin:webview|internal_toggle_devtools", run_toggle_devtools},
      {"plugin:notification|is_permission_granted", run_notification_command},
      {"plugin:notification|request_permission", run_notification_command},
      {"plugin:notification|permission_state", run_notification_command},
      {"plugin:notification|check_permissions", run_notification_command},
      {"plugin:notification|notify", run_notification_command},
      {"plugin:notification|show", run_notification_command},
      {"plugin:notification|get_pending", run_notification_command},
      {"plugin:notification|get_active", run_notification_command},
      {"plugin:notification|batch", run_notification_command},
      {"plugin:notification|cancel", run_notification_command},
      {"plugin:notification|remove_active", run_notification_command},
      {"plugin:notification|register_action_types", run_notification_command},
      {"plugin:notification|register_listener", run_notification_command},
      {"plugin:notification|create_channel", run_notification_command},
      {"plugin:notification|delete_channel", run_notification_command},
      {"plugin:notification|list_channels", run_notification_command},
      {"plugin:window-state|filename", run_window_state_command},
      {"plugin:window-state|save_window_state", run_window_state_command},
      {"plugin:window-state|restore_state", run_window_state_command},
      {"plugin:deep-link|get_current", run_deep_link_command},
      // Native objects pages make: images, menus, tray icons (page_objects.h).
      {"plugin:image|new", run_image_command},
      {"plugin:image|from_bytes", run_image_command},
      {"plugin:image|from_path", run_image_command},
      {"plugin:image|rgba", run_image_command},
      {"plugin:image|size", run_image_command},
      {"plugin:menu|new", run_menu_command},
      {"plugin:menu|append", run_menu_command},
      {"plugin:menu|prepend", run_menu_command},
      {"plugin:menu|insert", run_menu_command},
      {"plugin:menu|remove", run_menu_command},
      {"plugin:menu|remove_at", run_menu_command},
      {"plugin:menu|items", run_menu_command},
      {"plugin:menu|get", run_menu_command},
      {"plugin:menu|popup", run_menu_command},
      {"plugin:menu|create_default", run_menu_command},
      {"plugin:menu|set_as_app_menu", run_menu_command},
      {"plugin:menu|set_as_window_menu", run_menu_command},
      {"plugin:menu|text", run_menu_command},
      {"plugin:menu|set_text", run_menu_command},
      {"plugin:menu|is_enabled", run_menu_command},
      {"plugin:menu|set_enabled", run_menu_command},
      {"plugin:menu|is_checked", run_menu_command},
      {"plugin:menu|set_checked", run_menu_command},
      {"plugin:menu|set_accelerator", run_menu_command},
      {"plugin:menu|set_icon", run_menu_command},
      not_on_this_platform("plugin:menu|set_as_help_menu_for_nsapp"),
      not_on_this_platform("plugin:menu|set_as_windows_menu_for_nsapp"),
      {"plugin:tray|new", run_tray_command},
      {"plugin:tray|get_by_id", run_tray_command},
      {"plugin:tray|remove_by_id", run_tray_command},
      {"plugin:tray|set_icon", run_tray_command},
      {"plugin:tray|set_menu", run_tray_command},
      {"plugin:tray|set_tooltip", run_tray_command},
      {"plugin:tray|set_title", run_tray_command},
      {"plugin:tray|set_visible", run_tray_command},
      {"plugin:tray|set_show_menu_on_left_click", run_tray_command},
      {"plugin:tray|set_temp_dir_path", run_tray_command},
      {"plugin:tray|set_icon_as_template", run_tray_command},
      {"plugin:tray|set_icon_with_as_template", run_tray_command},
  };
  return commands;
}

// Built once; looking a key up allocates nothing.
const std::unordered_map<std::string_view, const ShellCommand*>& shell_command_index() {
  // Each key views the table's literals and each value points at a table element. If a key
  // appeared twice, emplace would keep the first entry and drop the later one.
  static const auto index = [] {
    std::unordered_map<std::string_view, const ShellCommand*> built;
    for (const ShellCommand& command : shell_commands()) built.emplace(command.key, &command);
    return built;
  }();
  return index;
}

}  // namespace

std::vector<std::string_view> shell_command_keys() {
  std::vector<std::string_view> keys;
  // Keys come in table order, so the result matches the table's listing exactly.
  for (const ShellCommand& command : shell_commands()) keys.push_back(command.key);
  return keys;
}

bool run_shell_command(QtApp& app, CommandCall& call) {
  const auto found = shell_command_index().find(call.name);
  // For an unknown key, nothing is answered and the call is left as it was, so the caller still
  // answers it.
  if (found == shell_command_index().end()) return false;
  // After this returns, the call may have been moved into a worker task, so the caller should
  // treat it as consumed.
  found->second->run(app, call);
  return true;
}

}  // namespace brenvo::shell::qt
