#pragma once

// The frame every native command shares: parameters taken in order, one body, one answer.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "shell/command.h"

namespace brenvo::shell {

// The one failure of every command and shell command: a message text, which is what the page
// sees.
struct CommandError {
  std::string message;
  CommandError(std::string text) : message(std::move(text)) {}
  CommandError(const char* text) : message(text) {}
};

// A command body's outcome: the JSON text of its result, or its failure.
using CommandResult = Result<std::string, CommandError>;
// A command's failure with this text, to return as a CommandResult.
inline Failure<CommandError> fail_command(std::string text) { return {CommandError(std::move(text))}; }
using CommandBody = std::function<CommandResult(CommandCall& call)>;

// Creates the command's task, which owns the call, queues it on the run time and returns before
// any part of it has run. The task answers the call exactly once with what `body` gives; when the
// answer can no longer be heard by the time a worker takes the task (Responder::wanted), the body
// does not run at all.
void spawn_command_task(CommandCall call, CommandBody body);

AppHandle& invoke_app_handle(const CommandCall& call);
// The call's JSON arguments as the page sent them; an empty object for a call of raw bytes.
const nlohmann::json& call_args(const CommandCall& call);
// The window that holds the calling web view, or "current webview is not a WebviewWindow".
Result<WindowRef, CommandError> invoke_calling_window(const CommandCall& call, std::string_view command);
Result<std::string, CommandError> take_string_arg(const CommandCall& call, std::string_view command,
                                                  std::string_view key);
Result<std::int32_t, CommandError> take_int_arg(const CommandCall& call, std::string_view command,
                                                std::string_view key);

// The JSON body of a text result: one JSON string.
std::string json_string_body(std::string_view text);
// The compact JSON text of a value; "JSON error: " + the writer's description when it cannot be
// written (text that is not valid UTF-8).
CommandResult to_json_text(const nlohmann::json& value);
// The JSON body of a command without a result.
inline CommandResult null_body() { return std::string("null"); }

// Settles the page's call with the result; a call is answered once, later answers do nothing.
void answer_invoke(CommandCall& call, CommandResult result);
// The form in which a result leaves for the page.
Answer to_answer(CommandResult result);

}  // namespace brenvo::shell
