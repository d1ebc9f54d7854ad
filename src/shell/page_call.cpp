#include "shell/page_call.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "shell/command_frame.h"

namespace brenvo::shell {
namespace {

constexpr std::string_view kShellCommandPrefix = "plugin:";

std::string not_found_text(std::string_view name) {
  std::string text = "Command ";
  text.append(name).append(" not found");
  return text;
}

// Hands the call to `route`. A route that does not take the call leaves it whole, so it is
// answered here with `not_taken`; so is a route that throws before anything took the call.
template <class Route>
void route_once(CommandCall& call, const Route& route, std::string (*not_taken)(std::string_view)) {
  try {
    if (route && route(call)) return;
  } catch (...) {
    answer_invoke(call, Failure{CommandError("Command " + call.name + " failed with an internal error")});
    return;
  }
  answer_invoke(call, Failure{CommandError(not_taken(call.name))});
}

}  // namespace

std::string not_available_text(std::string_view key) {
  std::string text = "Command ";
  text.append(key).append(" is not available in this shell");
  return text;
}

void handle_page_call(const PageCallRoutes& routes, AppHandle& app, const PageCaller& caller,
                      const PageOrigin& origin, std::string name, std::string_view args_json,
                      Responder responder) {
  CommandCall call;
  call.name = std::move(name);
  call.app = &app;
  call.webview_label = caller.webview_label;
  call.window = caller.window;
  call.responder = std::move(responder);

  const std::string_view window_label = caller.window ? std::string_view(caller.window->label)
                                                      : std::string_view(caller.webview_label);
  auto admitted = routes.admit(call.name, window_label, call.webview_label, origin);
  if (!admitted) {
    answer_invoke(call, Failure{CommandError(std::move(admitted).error())});
    return;
  }
  call.rules = std::move(admitted).value();

  auto args = nlohmann::json::parse(args_json, nullptr, /*allow_exceptions=*/false);
  if (args.is_discarded()) {
    answer_invoke(call, Failure{CommandError("invalid args for command `" + call.name + "`: not valid JSON")});
    return;
  }
  call.args = std::move(args);

  if (std::string_view(call.name).starts_with(kShellCommandPrefix)) {
    route_once(call, routes.shell_commands, not_available_text);
  } else {
    route_once(call, routes.own_commands, not_found_text);
  }
}

}  // namespace brenvo::shell
