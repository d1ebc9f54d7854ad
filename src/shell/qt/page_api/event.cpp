// plugin:event|… : page events. A page hands an event to its own listeners itself; the native
// side keeps which documents listen for what, and carries an event to the other web views.

#include <string>

#include "shell/page_api/events.h"
#include "shell/qt/app/qt_app.h"
#include "shell/qt/page_api/listeners.h"
#include "shell/qt/page_api/page_commands.h"

namespace brenvo::shell::qt {
namespace {

using nlohmann::json;

Result<std::string, CommandError> event_name_arg(const CommandCall& call, std::string_view command) {
  BRENVO_TRY(std::string name, take_string_arg(call, command, "event"));
  BRENVO_TRY_STATUS(page_api::check_event_name(name));
  return name;
}

const json& payload_of(const CommandCall& call) {
  static const json kNull = nullptr;
  const json& args = call_args(call);
  const auto found = args.find("payload");
  return found == args.end() ? kNull : *found;
}

CommandResult listen(QtApp& app, CommandCall& call) {
  BRENVO_TRY(const std::string event, event_name_arg(call, "listen"));
  BRENVO_TRY(const std::uint64_t handler, handler_id_arg(call, "listen", "handler"));
  return add_page_listener(app, call, event, handler);
}

CommandResult unlisten(QtApp& app, CommandCall& call) {
  BRENVO_TRY(const std::string event, event_name_arg(call, "unlisten"));
  BRENVO_TRY(const std::uint64_t handler, handler_id_arg(call, "unlisten", "eventId"));
  remove_page_listener(app, call, event, handler);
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
  const json& args = call_args(call);
  const auto target = args.find("target");
  std::string label;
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

constexpr PageCommand kCommands[] = {
    {"plugin:event|listen", "listen", answer_here<listen>},
    // Sent by the function that listen resolves with.
    {"plugin:event|unlisten", "", answer_here<unlisten>},
    {"plugin:event|emit", "emit", answer_here<emit_event>},
    {"plugin:event|emit_to", "emitTo", answer_here<emit_event_to>},
};

}  // namespace

const PageNamespace& event_page_api() {
  static constexpr PageNamespace kNamespace{"event", kCommands};
  return kNamespace;
}

}  // namespace brenvo::shell::qt
