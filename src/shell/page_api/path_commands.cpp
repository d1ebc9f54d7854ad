#include "shell/page_api/path_commands.h"

#include <string>
#include <vector>

#include "formats/json.h"
#include "shell/page_api/paths.h"

namespace brenvo::shell::page_api {
namespace {

using nlohmann::json;

constexpr std::string_view kCommands[] = {"basename",  "dirname", "extname", "is_absolute",
                                          "normalize", "join",    "resolve", "resolve_directory"};

CommandError bad_argument(std::string_view command, std::string_view key, std::string_view reason) {
  std::string text = "invalid args `";
  text.append(key).append("` for command `").append(command).append("`: ").append(reason);
  return CommandError(std::move(text));
}

const json* find(const CommandCall& call, std::string_view key) {
  const auto* args = std::get_if<json>(&call.args);
  if (args == nullptr || !args->is_object()) return nullptr;
  const auto it = args->find(key);
  return it == args->end() ? nullptr : &*it;
}

// A text argument that may be left out or null.
Result<std::optional<std::string>, CommandError> optional_text(const CommandCall& call, std::string_view command,
                                                               std::string_view key) {
  const json* value = find(call, key);
  if (value == nullptr || value->is_null()) return std::optional<std::string>();
  if (!value->is_string()) {
    return Failure{bad_argument(command, key,
                                "invalid type: " + formats::describe_json_value(*value) + ", expected a string")};
  }
  return std::optional<std::string>(value->get<std::string>());
}

Result<std::vector<std::string>, CommandError> texts(const CommandCall& call, std::string_view command,
                                                     std::string_view key) {
  const json* value = find(call, key);
  if (value == nullptr) return Failure{bad_argument(command, key, "missing required key " + std::string(key))};
  if (!value->is_array()) {
    return Failure{bad_argument(command, key,
                                "invalid type: " + formats::describe_json_value(*value) + ", expected a list of strings")};
  }
  std::vector<std::string> out;
  for (const json& item : *value) {
    if (!item.is_string()) {
      return Failure{bad_argument(command, key,
                                  "invalid type: " + formats::describe_json_value(item) + ", expected a string")};
    }
    out.push_back(item.get<std::string>());
  }
  return out;
}

}  // namespace

bool is_path_command(std::string_view command) {
  for (std::string_view known : kCommands) {
    if (known == command) return true;
  }
  return false;
}

CommandResult run_path_command(std::string_view command, const CommandCall& call, std::string_view working_folder,
                               const std::function<DesktopFolders()>& folders) {
  if (command == "join" || command == "resolve") {
    BRENVO_TRY(const std::vector<std::string> parts, texts(call, command, "paths"));
    return to_json_text(command == "join" ? join_paths(parts) : resolve_paths(working_folder, parts));
  }
  if (command == "resolve_directory") {
    BRENVO_TRY(const std::string directory, take_string_arg(call, command, "directory"));
    BRENVO_TRY(const std::optional<std::string> sub_path, optional_text(call, command, "path"));
    auto path = resolve_named_directory(folders(), directory, sub_path);
    if (!path) return fail_command(std::move(path).error());
    return to_json_text(*path);
  }
  BRENVO_TRY(const std::string path, take_string_arg(call, command, "path"));
  if (command == "basename") {
    BRENVO_TRY(const std::optional<std::string> extension, optional_text(call, command, "ext"));
    return to_json_text(extension ? path_basename(path, *extension) : path_basename(path));
  }
  if (command == "dirname") return to_json_text(path_dirname(path));
  if (command == "extname") return to_json_text(path_extname(path));
  if (command == "is_absolute") return to_json_text(path_is_absolute(path));
  if (command == "normalize") return to_json_text(normalize_path(path));
  return fail_command("Unknown path command " + std::string(command));
}

}  // namespace brenvo::shell::page_api
