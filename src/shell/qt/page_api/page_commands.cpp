/*
 * Dispatches page calls by gathering every namespace's rows into one hash index keyed by command
 * key, built on the first lookup, and running the row whose key equals the call's name.
 * page_namespaces fixes which namespaces take part. Two helpers are shared by rows: a
 * not-on-this-platform answer and the lookup of a call's target window.
 */
#include "shell/qt/page_api/page_commands.h"

#include <unordered_map>

#include "shell/qt/app/qt_app.h"
#include "shell/qt/window/web_view_window.h"

namespace brenvo::shell::qt {
namespace {

using Index = std::unordered_map<std::string_view, const PageCommand*>;

const Index& page_command_index() {
  // The index is built once and is thread-safe as a function-local static. Its string_views and
  // row pointers stay valid because every table is static. If two rows share a key, emplace keeps
  // the first in page_namespaces order.
  static const Index index = [] {
    Index built;
    for (const PageNamespace* page_namespace : page_namespaces()) {
      for (const PageCommand& command : page_namespace->commands) built.emplace(command.key, &command);
    }
    return built;
  }();
  return index;
}

}  // namespace

std::span<const PageNamespace* const> page_namespaces() {
  static const PageNamespace* const namespaces[] = {
      &event_page_api(),    &window_page_api(),       &webview_page_api(),    &path_page_api(),
      &app_page_api(),      &resources_page_api(),    &image_page_api(),      &menu_page_api(),
      &tray_page_api(),     &shell_page_api(),        &window_state_page_api(), &deep_link_page_api(),
      &notification_page_api(),
  };
  return namespaces;
}

const PageCommand* find_page_command(std::string_view key) {
  const auto found = page_command_index().find(key);
  return found == page_command_index().end() ? nullptr : found->second;
}

bool run_page_command(QtApp& app, CommandCall& call) {
  const PageCommand* command = find_page_command(call.name);
  // An unknown key leaves the call unanswered so the caller can answer it.
  if (!command) return false;
  command->run(app, call);
  return true;
}

void not_on_this_platform(QtApp&, CommandCall& call) {
  answer_invoke(call, fail_command(call.name + " is not on this platform"));
}

WebViewWindow* target_window(QtApp& app, const CommandCall& call) {
  // A string "label" argument wins. Without one, the calling window is used, and the result is
  // null when neither names a live window.
  if (const auto label = call_args(call).find("label"); label != call_args(call).end() && label->is_string()) {
    return app.window_widget(label->get<std::string>());
  }
  return call.window ? app.window_widget(*call.window) : nullptr;
}

}  // namespace brenvo::shell::qt
