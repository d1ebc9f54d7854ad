// plugin:webview|… : the program's web views, their place and size, and the developer tools.
// Each window of this shell holds one web view, labelled as its window, at its top left.

#include <cstdlib>
#include <string_view>

#include "shell/qt/app/qt_app.h"
#include "shell/qt/page_api/page_commands.h"
#include "shell/qt/page_api/screen_queries.h"
#include "shell/qt/window/web_view_window.h"

namespace brenvo::shell::qt {
namespace {

using nlohmann::json;

void all_webviews(QtApp& app, CommandCall& call) {
  json views = json::array();
  for (WebViewWindow* window : app.window_widgets()) {
    views.push_back({{"label", window->label()}, {"windowLabel", window->label()}});
  }
  answer_invoke(call, to_json_text(views));
}

// The developer tools show and change everything a signed-in page holds; a page may open them
// only when the user started the program asking for them.
bool devtools_allowed() {
  const char* wanted = std::getenv("BRENVO_DEVTOOLS");
  return wanted && std::string_view(wanted) == "1";
}

void toggle_devtools(QtApp& app, CommandCall& call) {
  WebViewWindow* window = target_window(app, call);
  if (!window) return answer_invoke(call, fail_command("webview not found"));
  if (!devtools_allowed()) {
    return answer_invoke(call, fail_command("The developer tools are off; start Brenvo with BRENVO_DEVTOOLS=1 to use them"));
  }
  window->toggle_devtools();
  answer_invoke(call, null_body());
}

using W = WebViewWindow;

constexpr PageCommand kCommands[] = {
    {"plugin:webview|get_all_webviews", "getAll", all_webviews},
    {"plugin:webview|webview_position", "position",
     window_query<[](W& w) { return physical_position_json(w, {0, 0}); }>},
    {"plugin:webview|webview_size", "size", window_query<[](W& w) { return physical_size_json(w, w.size()); }>},
    {"plugin:webview|internal_toggle_devtools", "toggleDevtools", toggle_devtools},
};

}  // namespace

const PageNamespace& webview_page_api() {
  static constexpr PageNamespace kNamespace{"webview", kCommands};
  return kNamespace;
}

}  // namespace brenvo::shell::qt
