/*
 * Carries a command from its admitted call to its answer. spawn_command_task moves the call into a
 * shared task. The argument helpers read the JSON arguments and turn a missing or mistyped one
 * into an argument failure text. to_answer and answer_invoke turn the body's result into the
 * page's answer through the one-shot responder.
 */
#include "shell/command_frame.h"

#include <limits>
#include <memory>

#include "shell/runtime.h"
#include "formats/json.h"

namespace brenvo::shell {
namespace {

// Example: command `open`, key `path` and reason R give "invalid args `path` for command `open`:
// R", where R itself repeats the command and key.
CommandError argument_failure(std::string_view command, std::string_view key, std::string_view reason) {
  std::string text = "invalid args `";
  text.append(key).append("` for command `").append(command).append("`: ").append(reason);
  return CommandError(std::move(text));
}

// The argument under `key`, or the failure that says why there is none.
Result<const nlohmann::json*, CommandError> find_arg(const CommandCall& call, std::string_view command,
                                                     std::string_view key) {
  // A bytes payload has no keys, so every key lookup fails on it.
  if (std::holds_alternative<RawBytes>(call.args)) {
    std::string reason = "command ";
    reason.append(command)
        .append(" expected a value for key ")
        .append(key)
        .append(" but the IPC call used a bytes payload");
    return Failure{argument_failure(command, key, reason)};
  }
  const auto& args = std::get<nlohmann::json>(call.args);
  // Arguments that are not an object (an array, null) are reported as missing the key.
  if (args.is_object()) {
    const auto it = args.find(key);
    if (it != args.end()) return &*it;
  }
  std::string reason = "command ";
  reason.append(command).append(" missing required key ").append(key);
  return Failure{argument_failure(command, key, reason)};
}

}  // namespace

void spawn_command_task(CommandCall call, CommandBody body) {
  // std::function wants a copyable callable; the call itself stays owned by this one task.
  auto owned = std::make_shared<CommandCall>(std::move(call));
  spawn_task([owned, body = std::move(body)] {
    // A task that waited for a worker while the document that asked went does not run.
    if (!owned->responder.wanted()) return;
    answer_invoke(*owned, body(*owned));
  });
}

AppHandle& invoke_app_handle(const CommandCall& call) { return *call.app; }

const nlohmann::json& call_args(const CommandCall& call) {
  // A static empty object, so the returned reference stays valid for a raw-bytes call.
  static const nlohmann::json kNoArgs = nlohmann::json::object();
  const auto* args = std::get_if<nlohmann::json>(&call.args);
  return args ? *args : kNoArgs;
}

// The command name is unused; the failure text is the same for every command.
Result<WindowRef, CommandError> invoke_calling_window(const CommandCall& call, std::string_view) {
  if (!call.window) return Failure{CommandError("current webview is not a WebviewWindow")};
  return *call.window;
}

Result<std::string, CommandError> take_string_arg(const CommandCall& call, std::string_view command,
                                                  std::string_view key) {
  BRENVO_TRY(const nlohmann::json* found, find_arg(call, command, key));
  const nlohmann::json& value = *found;
  if (value.is_string()) return value.get<std::string>();
  return Failure{argument_failure(
      command, key, "invalid type: " + formats::describe_json_value(value) + ", expected a string")};
}

Result<std::int32_t, CommandError> take_int_arg(const CommandCall& call, std::string_view command,
                                                std::string_view key) {
  BRENVO_TRY(const nlohmann::json* found, find_arg(call, command, key));
  const nlohmann::json& value = *found;
  constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
  constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
  bool in_range = false;
  // nlohmann keeps non-negative integers as unsigned, so both kinds are range-checked. For
  // example, 3000000000 is unsigned and above kMax, so it fails as an invalid value; 2.0 is a
  // float, so it fails as an invalid type.
  if (value.is_number_unsigned()) {
    in_range = value.get<std::uint64_t>() <= static_cast<std::uint64_t>(kMax);
  } else if (value.is_number_integer()) {
    const auto n = value.get<std::int64_t>();
    in_range = n >= kMin && n <= kMax;
  } else {
    return Failure{argument_failure(command, key,
                                    "invalid type: " + formats::describe_json_value(value) + ", expected i32")};
  }
  if (!in_range) {
    return Failure{argument_failure(command, key,
                                    "invalid value: " + formats::describe_json_value(value) + ", expected i32")};
  }
  // Once the range is known, reading as int64 is exact for both the signed and the unsigned kind.
  return static_cast<std::int32_t>(value.get<std::int64_t>());
}

std::string json_string_body(std::string_view text) { return formats::to_json_string(text); }

CommandResult to_json_text(const nlohmann::json& value) {
  try {
    // dump with its default arguments throws on text that is not valid UTF-8; the catch makes that
    // the command's failure rather than letting it leave the task.
    return value.dump();
  } catch (const nlohmann::json::exception& error) {
    // The writer's description, without the "[json.exception.type_error.316] " tag before it.
    std::string_view description = error.what();
    // A message without a leading bracket, or without "] ", is kept whole.
    if (description.starts_with('[')) {
      const auto tag_end = description.find("] ");
      if (tag_end != std::string_view::npos) description.remove_prefix(tag_end + 2);
    }
    return Failure{CommandError("JSON error: " + std::string(description))};
  }
}

Answer to_answer(CommandResult result) {
  if (result) return {true, std::move(result).value()};
  return {false, std::move(result).error().message};
}

// Responder::respond ignores any answer after the first, so a second call here does nothing.
void answer_invoke(CommandCall& call, CommandResult result) { call.responder.respond(to_answer(std::move(result))); }

}  // namespace brenvo::shell
