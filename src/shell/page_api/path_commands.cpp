/*
 * Turns each path command into one call of a pure path helper. The command's arguments are read
 * from the call, the helper's answer is wrapped by to_json_text, and BRENVO_TRY hands the first
 * failing argument's text back unchanged. texts reads the list of strings that join and resolve
 * take. resolve is given its starting folder by the caller, and resolve_directory leaves the
 * named-folder lookup, and any failure from it, to resolve_named_directory.
 */
#include "shell/page_api/path_commands.h"

#include <string>
#include <vector>

#include "formats/json.h"
#include "shell/page_api/object_args.h"
#include "shell/page_api/paths.h"

namespace brenvo::shell::page_api {
namespace {

using nlohmann::json;

// A required list of strings under `key`. An absent key, a non-array and a non-string item each
// get their own message. An empty array passes: join then answers "." and resolve answers the
// normalized working folder.
Result<std::vector<std::string>, CommandError> texts(const CommandCall& call, std::string_view command,
                                                     std::string_view key) {
  const json* value = find_arg(call_args(call), key);
  if (value == nullptr) return Failure{bad_object_arg(command, key, "missing required key " + std::string(key))};
  if (!value->is_array()) {
    return Failure{bad_object_arg(command, key,
                                  "invalid type: " + formats::describe_json_value(*value) + ", expected a list of strings")};
  }
  std::vector<std::string> out;
  for (const json& item : *value) {
    // The first non-string item stops the read, so items after it are never checked.
    if (!item.is_string()) {
      return Failure{bad_object_arg(command, key,
                                    "invalid type: " + formats::describe_json_value(item) + ", expected a string")};
    }
    out.push_back(item.get<std::string>());
  }
  return out;
}

}  // namespace

CommandResult basename_command(const CommandCall& call) {
  BRENVO_TRY(const std::string path, take_string_arg(call, "basename", "path"));
  // An absent or null ext means no extension is removed; any other non-string fails.
  BRENVO_TRY(const std::optional<std::string> extension, optional_text_arg(call_args(call), "basename", "ext"));
  // For example, path "/a/b.txt" with ext ".txt" answers "b"; without ext it answers "b.txt".
  return to_json_text(extension ? path_basename(path, *extension) : path_basename(path));
}

CommandResult dirname_command(const CommandCall& call) {
  BRENVO_TRY(const std::string path, take_string_arg(call, "dirname", "path"));
  return to_json_text(path_dirname(path));
}

CommandResult extname_command(const CommandCall& call) {
  BRENVO_TRY(const std::string path, take_string_arg(call, "extname", "path"));
  return to_json_text(path_extname(path));
}

CommandResult is_absolute_command(const CommandCall& call) {
  BRENVO_TRY(const std::string path, take_string_arg(call, "is_absolute", "path"));
  // The only command here whose answer is a JSON boolean, not a string.
  return to_json_text(path_is_absolute(path));
}

CommandResult normalize_command(const CommandCall& call) {
  BRENVO_TRY(const std::string path, take_string_arg(call, "normalize", "path"));
  return to_json_text(normalize_path(path));
}

CommandResult join_command(const CommandCall& call) {
  BRENVO_TRY(const std::vector<std::string> parts, texts(call, "join", "paths"));
  return to_json_text(join_paths(parts));
}

CommandResult resolve_command(const CommandCall& call, std::string_view working_folder) {
  BRENVO_TRY(const std::vector<std::string> parts, texts(call, "resolve", "paths"));
  return to_json_text(resolve_paths(working_folder, parts));
}

CommandResult resolve_directory_command(const CommandCall& call, const DesktopFolders& folders) {
  BRENVO_TRY(const std::string directory, take_string_arg(call, "resolve_directory", "directory"));
  // Left out or null, the sub-path reaches resolve_named_directory as none.
  BRENVO_TRY(const std::optional<std::string> sub_path, optional_text_arg(call_args(call), "resolve_directory", "path"));
  BRENVO_TRY(const std::string path, resolve_named_directory(folders, directory, sub_path));
  return to_json_text(path);
}

}  // namespace brenvo::shell::page_api
