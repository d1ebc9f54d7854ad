/*
 * Reads listener ids from a call's arguments and adds or removes page listeners in the app's
 * page-event table. A listener is recorded under the caller's window label (the web view's label
 * when the call has no window), its web view and its document; removal goes by web view label
 * alone.
 */
#include "shell/qt/page_api/listeners.h"

#include "shell/page_api/events.h"
#include "shell/qt/app/qt_app.h"

namespace brenvo::shell::qt {

Result<std::uint64_t, CommandError> handler_id_arg(const CommandCall& call, std::string_view command,
                                                   std::string_view key) {
  const nlohmann::json& args = call_args(call);
  const auto found = args.find(key);
  // Only a non-negative JSON integer passes: -1 or 2.5 fails here.
  if (found == args.end() || !found->is_number_unsigned()) {
    return fail_command("invalid args `" + std::string(key) + "` for command `" + std::string(command) +
                        "`: expected a listener id (a whole number)");
  }
  return found->get<std::uint64_t>();
}

CommandResult add_page_listener(QtApp& app, const CommandCall& call, const std::string& event, std::uint64_t handler) {
  const std::string window = call.window ? call.window->label : call.webview_label;
  const page_api::ListenerOwner owner{window, call.webview_label, call.document};
  BRENVO_TRY_STATUS(app.page_events().listen(owner, event, handler));
  return to_json_text(handler);
}

void remove_page_listener(QtApp& app, const CommandCall& call, const std::string& event, std::uint64_t handler) {
  app.page_events().unlisten(call.webview_label, event, handler);
}

}  // namespace brenvo::shell::qt
