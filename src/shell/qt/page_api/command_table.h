#pragma once

// What a namespace's command table is made of: one row per "plugin:" key that the Qt shell
// carries out, and the runners its rows name. Each namespace of the page API has one unit
// (page_api/<namespace>.cpp) that declares its rows once, as a table: the key, the page function
// that sends it, and the function that carries it out. The dispatch index (page_commands.h) and
// the tests that keep the grant, the page scripts and the README's page-API reference in step
// are built from those tables, so a command is added or changed in its unit alone. Every row's
// key is one the program's grant admits (a key it refuses needs no row); a unit test holds every
// row to the resolved grant.
//
// GUI thread: a row's function is called there, once per admitted call, and answers the call
// exactly once, at once or from a task it starts.

#include <span>
#include <string_view>

#include "shell/command.h"
#include "shell/command_frame.h"

namespace brenvo::shell::qt {

class QtApp;
class WebViewWindow;

// Reads the call's arguments itself (call_args and the page_api argument readers).
using PageCommandRun = void (*)(QtApp& app, CommandCall& call);

struct PageCommand {
  std::string_view key;
  // The function of the page namespace that sends the key, as the page API's reference names it
  // ("isMaximized"); empty where the key has none of its own and the reference names the key.
  std::string_view page_function;
  PageCommandRun run;
};

// One namespace of the page API: its name on the page's global object and in the README's
// page-API reference ("windowState"), and its rows.
struct PageNamespace {
  std::string_view name;
  std::span<const PageCommand> commands;
};

// A row whose work is short and done on the GUI thread: `Body`'s result answers the call.
template <CommandResult (*Body)(QtApp& app, CommandCall& call)>
void answer_here(QtApp& app, CommandCall& call) {
  answer_invoke(call, Body(app, call));
}

// A row whose work may take its time (a file, a decoder, the notification server): `Body` runs
// on a worker and its result answers the call. What it needs of the GUI thread it posts there.
template <CommandResult (*Body)(QtApp& app, CommandCall& call)>
void answer_from_task(QtApp& app, CommandCall& call) {
  spawn_command_task(std::move(call), [&app](CommandCall& call) { return Body(app, call); });
}

// A command of other systems (mobile, macOS) that this one cannot have: answered
// "<key> is not on this platform", never carried out.
void not_on_this_platform(QtApp& app, CommandCall& call);

// GUI thread: the window a window or web-view command acts on: the one named by the call's
// "label" argument, else the caller's; null when there is none.
WebViewWindow* target_window(QtApp& app, const CommandCall& call);

// Rows of a window query and a window action: `Query(window)` (a JSON value) answers the call,
// `Action(window)` is carried out and answered with null; without the window the call fails with
// "window not found".
template <auto Query>
void window_query(QtApp& app, CommandCall& call) {
  WebViewWindow* window = target_window(app, call);
  if (!window) return answer_invoke(call, fail_command("window not found"));
  answer_invoke(call, to_json_text(Query(*window)));
}

template <auto Action>
void window_action(QtApp& app, CommandCall& call) {
  WebViewWindow* window = target_window(app, call);
  if (!window) return answer_invoke(call, fail_command("window not found"));
  Action(*window);
  answer_invoke(call, null_body());
}

}  // namespace brenvo::shell::qt
