// plugin:app|… : the program's name, version and identifier, how it was installed, the window
// shell's version, and the program's lifecycle events for pages.

#include <string>
#include <string_view>

#include <QtGlobal>
#include <QtWebEngineCore/qtwebenginecoreglobal.h>

#include "product/product.h"
#include "shell/page_api/bundle_type.h"
#include "shell/qt/app/qt_app.h"
#include "shell/qt/page_api/listeners.h"
#include "shell/qt/page_api/page_commands.h"

namespace brenvo::shell::qt {
namespace {

using nlohmann::json;

template <std::string context::ShellConfig::*Field>
void app_detail(QtApp& app, CommandCall& call) {
  answer_invoke(call, to_json_text(app.context().config.*Field));
}

void bundle_type(QtApp&, CommandCall& call) {
  const auto type = page_api::bundle_type_of_this_process(product::kDebianPackage);
  answer_invoke(call, to_json_text(type ? json(*type) : json(nullptr)));
}

void supports_multiple_windows(QtApp&, CommandCall& call) { answer_invoke(call, to_json_text(true)); }

// The toolkit and web engine this shell runs on, as the window shell's version text.
void desktop_version(QtApp&, CommandCall& call) {
  answer_invoke(call, to_json_text("Qt " + std::string(qVersion()) + "; Qt WebEngine " +
                                   std::string(qWebEngineVersion()) + "; Chromium " +
                                   std::string(qWebEngineChromiumVersion())));
}

// The program's lifecycle events a page may register for; each reaches the page as "app://<name>".
constexpr std::string_view kLifecycleEvents[] = {"activated", "state-changed"};

Result<std::string, CommandError> lifecycle_event_arg(const CommandCall& call, std::string_view command) {
  BRENVO_TRY(std::string event, take_string_arg(call, command, "event"));
  for (std::string_view known : kLifecycleEvents) {
    if (event == known) return "app://" + event;
  }
  return fail_command("unknown application event `" + event + "`: expected activated or state-changed");
}

CommandResult register_listener(QtApp& app, CommandCall& call) {
  BRENVO_TRY(const std::string event, lifecycle_event_arg(call, "register_listener"));
  BRENVO_TRY(const std::uint64_t handler, handler_id_arg(call, "register_listener", "handler"));
  return add_page_listener(app, call, event, handler);
}

CommandResult remove_listener(QtApp& app, CommandCall& call) {
  BRENVO_TRY(const std::string event, lifecycle_event_arg(call, "remove_listener"));
  BRENVO_TRY(const std::uint64_t handler, handler_id_arg(call, "remove_listener", "handler"));
  remove_page_listener(app, call, event, handler);
  return null_body();
}

using Config = context::ShellConfig;

constexpr PageCommand kCommands[] = {
    {"plugin:app|name", "name", app_detail<&Config::product_name>},
    {"plugin:app|version", "version", app_detail<&Config::version>},
    {"plugin:app|identifier", "identifier", app_detail<&Config::identifier>},
    {"plugin:app|bundle_type", "bundleType", bundle_type},
    {"plugin:app|supports_multiple_windows", "supportsMultipleWindows", supports_multiple_windows},
    {"plugin:app|desktop_version", "desktopVersion", desktop_version},
    {"plugin:app|register_listener", "listen", answer_here<register_listener>},
    // Sent by the function that listen resolves with.
    {"plugin:app|remove_listener", "", answer_here<remove_listener>},
};

}  // namespace

const PageNamespace& app_page_api() {
  static constexpr PageNamespace kNamespace{"app", kCommands};
  return kNamespace;
}

}  // namespace brenvo::shell::qt
