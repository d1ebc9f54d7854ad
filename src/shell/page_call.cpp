#include "shell/page_call.h"

#include <memory>
#include <utility>

#include <nlohmann/json.hpp>

#include "formats/json_parse.h"
#include "shell/command_frame.h"
#include "shell/runtime.h"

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

std::string size_bound_text(std::size_t bytes) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  return bytes % kMiB == 0 ? std::to_string(bytes / kMiB) + " MiB" : std::to_string(bytes) + " bytes";
}

std::string call_too_large_text(std::string_view name, std::size_t cap) {
  std::string text = "Command ";
  text.append(name).append(" is too large: its arguments may be at most ");
  return text.append(size_bound_text(cap));
}

namespace {

// The access check asks for the calling window's label; a web view outside a web-view window
// stands for its own window.
Status admission(const PageCallRoutes& routes, const PageCaller& caller, const PageOrigin& origin,
                 std::string_view name) {
  const std::string_view window_label = caller.window ? std::string_view(caller.window->label)
                                                      : std::string_view(caller.webview_label);
  return routes.admit(name, window_label, caller.webview_label, origin);
}

CommandCall make_call(AppHandle& app, const PageCaller& caller, std::string name, Responder responder) {
  CommandCall call;
  call.name = std::move(name);
  call.app = &app;
  call.webview_label = caller.webview_label;
  call.document = caller.document;
  call.window = caller.window;
  call.responder = std::move(responder);
  return call;
}

// Step 1: true when admitted; otherwise the call is answered.
bool admit(const PageCallRoutes& routes, CommandCall& call, const PageCaller& caller, const PageOrigin& origin) {
  auto admitted = admission(routes, caller, origin, call.name);
  if (admitted) return true;
  answer_invoke(call, Failure{CommandError(std::move(admitted).error())});
  return false;
}

// Step 2, its first half: true unless the arguments are too long, and then the call is answered.
bool within_size(const PageCallRoutes& routes, CommandCall& call, std::string_view args_json) {
  if (args_json.size() <= routes.max_args_bytes) return true;
  answer_invoke(call, Failure{CommandError(call_too_large_text(call.name, routes.max_args_bytes))});
  return false;
}

// Step 2: true when the arguments are JSON (now in the call); otherwise the call is answered.
bool take_args(CommandCall& call, std::string_view args_json) {
  auto args = formats::parse_json_text(args_json);
  if (args.is_discarded()) {
    answer_invoke(call, Failure{CommandError("invalid args for command `" + call.name + "`: not valid JSON")});
    return false;
  }
  call.args = std::move(args);
  return true;
}

// Step 3.
void route(const PageCallRoutes& routes, CommandCall& call) {
  if (std::string_view(call.name).starts_with(kShellCommandPrefix)) {
    route_once(call, routes.shell_commands, not_available_text);
  } else {
    route_once(call, routes.own_commands, not_found_text);
  }
}

}  // namespace

Status admit_page_call(const PageCallRoutes& routes, const PageCaller& caller, const PageOrigin& origin,
                       std::string_view name) {
  return admission(routes, caller, origin, name);
}

void handle_page_call(const PageCallRoutes& routes, AppHandle& app, const PageCaller& caller,
                      const PageOrigin& origin, std::string name, std::string_view args_json,
                      Responder responder) {
  CommandCall call = make_call(app, caller, std::move(name), std::move(responder));
  if (!admit(routes, call, caller, origin)) return;
  if (!within_size(routes, call, args_json) || !take_args(call, args_json)) return;
  route(routes, call);
}

void handle_owned_page_call(const PageCallRoutes& routes, AppHandle& app, const PageCaller& caller,
                            const PageOrigin& origin, std::string name, std::string args_json,
                            Responder responder) {
  if (args_json.size() < kWorkerParseBytes || !routes.to_event_loop) {
    handle_page_call(routes, app, caller, origin, std::move(name), args_json, std::move(responder));
    return;
  }
  // Shared, since the tasks that carry it are copyable; only one of them holds it at a time.
  auto call = std::make_shared<CommandCall>(make_call(app, caller, std::move(name), std::move(responder)));
  if (!admit(routes, *call, caller, origin) || !within_size(routes, *call, args_json)) return;
  spawn_task([&routes, to_event_loop = routes.to_event_loop, call, text = std::move(args_json)]() mutable {
    // The document that asked has gone: nobody hears the answer, the text need not be read.
    if (!call->responder.wanted()) return;
    const bool parsed = take_args(*call, text);
    // The text can be as large as a file; it goes before the call waits for the event loop.
    std::string().swap(text);
    if (!parsed) return;
    // `routes` outlives the event loop, and the task runs only while the loop does.
    to_event_loop([&routes, call] { route(routes, *call); });
  });
}

}  // namespace brenvo::shell
