#pragma once

// The page-call pipeline: what becomes of a call that a page sends over the command bridge,
// from the calling page's origin to its one answer. The shell's adapter supplies the origin (as
// the web engine has it, never as the message tells it), the channel the answer leaves by and
// the admission; the pipeline admits the call, decodes its arguments and routes it to one of
// the program's own commands or to a command of the shell. Every call is answered exactly once:
// by the pipeline, or by the command that took it.
//
// Threads: runs on the thread the call arrived on (the event-loop thread); the admission and
// both routes are called there, once per call at most. The arguments of a large call handed over
// whole (handle_owned_page_call) are parsed on a worker thread, so that the event loop never
// waits for the JSON of a whole file; the call comes back to the event loop to be routed.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "shell/app.h"
#include "shell/command.h"
#include "shell/window.h"
#include "web/url.h"

namespace brenvo::shell {

// Where the calling page comes from: one of the shell's own local pages, or a remote page with
// its current address (nothing when that does not parse, which no admission admits).
struct PageOrigin {
  bool local = false;
  std::optional<web::Url> url;
};

// Who is calling, as the bridge knows it.
struct PageCaller {
  std::string webview_label;
  // The web-view window that holds the calling web view; none when it is not a web-view window.
  std::optional<WindowRef> window;
  // The mark of the web view's document that sent the call (CommandCall::document).
  std::string document;
};

// The access check as the pipeline sees it: whether a call of `key` (the name exactly as the
// page sent it) from this window, web view and origin is admitted, or the refusal's text.
using Admission = std::function<Status(std::string_view key, std::string_view window_label,
                                       std::string_view webview_label, const PageOrigin& origin)>;

// A shell command ("plugin:" key) route: true when the shell carried out the call or a task of
// the shell now owns it; false when the shell carries out no command of that key.
using ShellCommandHandler = std::function<bool(CommandCall& call)>;

// Queues a task to run later on the event-loop thread (dropped once the loop has ended).
using EventLoopPost = std::function<void(std::function<void()>)>;

// The largest arguments text of one call, whole or sliced, in bytes of UTF-8: the largest image
// a page may make (64 MiB of RGBA, 85.3 MiB as Base64) fits, and so does the Base64 of a file of
// up to 384 MiB that a page saves or prints, more than a page's own memory holds in practice
// while it fetches and encodes one.
inline constexpr std::size_t kMaxCallArgsBytes = std::size_t{512} << 20;

struct PageCallRoutes {
  Admission admit;                     // required
  InvokeHandler own_commands;          // the program's dispatcher (`AppBuilder::set_invoke_handler`)
  ShellCommandHandler shell_commands;  // the shell's own commands
  // How a call whose arguments were parsed on a worker comes back to be routed; without it,
  // every call's arguments are parsed where the call arrived.
  EventLoopPost to_event_loop;
  // Longer arguments are refused (call_too_large_text).
  std::size_t max_args_bytes = kMaxCallArgsBytes;
};

// Arguments of at least this many bytes, handed over whole, are parsed on a worker thread.
inline constexpr std::size_t kWorkerParseBytes = 256 * 1024;


// A size bound as the answers name it: "128 MiB", or "1000 bytes" when not whole MiB.
std::string size_bound_text(std::size_t bytes);

// "Command <name> is too large: its arguments may be at most <size_bound_text(cap)>": the
// answer of a call whose arguments are longer than `cap` bytes.
std::string call_too_large_text(std::string_view name, std::size_t cap);

// The answer of an admitted "plugin:" key that the shell carries out no command for:
// "Command " + key + " is not available in this shell".
std::string not_available_text(std::string_view key);

// Step 1 of the pipeline alone: a call of `name` from `caller` at `origin` admitted, or the
// admission's refusal text, which is the answer the pipeline gives such a call. For a call whose
// arguments come later (in slices), asked before any of them is kept.
Status admit_page_call(const PageCallRoutes& routes, const PageCaller& caller, const PageOrigin& origin,
                       std::string_view name);

// Takes one page call of `name` with the JSON text `args_json` through the pipeline:
//   1. admission: refused → the admission's text;
//   2. arguments: longer than routes.max_args_bytes → call_too_large_text; not JSON →
//      "invalid args for command `<name>`: not valid JSON";
//   3. route: a "plugin:" key goes to the shell's commands (none for it → not_available_text),
//      any other name to the program's dispatcher (not taken → "Command <name> not found").
// A route that throws while the call is still in hand answers "Command <name> failed with an
// internal error"; a call a task has taken is that task's to answer.
void handle_page_call(const PageCallRoutes& routes, AppHandle& app, const PageCaller& caller,
                      const PageOrigin& origin, std::string name, std::string_view args_json,
                      Responder responder);

// The same pipeline, with the same answers in the same order, for a call whose arguments' text
// is handed over. Admission happens here and now; arguments of kWorkerParseBytes or more (when
// `routes.to_event_loop` is set) are parsed on a worker, which answers a text that is not JSON
// itself, and the call is then routed on the event-loop thread.
void handle_owned_page_call(const PageCallRoutes& routes, AppHandle& app, const PageCaller& caller,
                            const PageOrigin& origin, std::string name, std::string args_json,
                            Responder responder);

}  // namespace brenvo::shell
