#pragma once

// Readers of the JSON arguments of the page API's native-object commands (images, menus, trays):
// each takes one key of the argument object and fails with a text that names the key, the
// command and what was expected. Plain data only; any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "shell/command_frame.h"
#include "shell/page_api/resources.h"

namespace brenvo::shell::page_api {

// "invalid args `<key>` for command `<command>`: <reason>"
CommandError bad_object_arg(std::string_view command, std::string_view key, std::string_view reason);

// A JSON number that is a whole number of at least 0 (parsed texts give unsigned numbers, values
// made in code signed ones), or nothing.
std::optional<std::uint64_t> whole_number(const nlohmann::json& value);

// The value under `key`, or null when `args` is not an object or lacks it.
const nlohmann::json* find_arg(const nlohmann::json& args, std::string_view key);

Result<ResourceId, CommandError> rid_arg(const nlohmann::json& args, std::string_view command,
                                         std::string_view key = "rid");
// A resource id that may be left out or null (no object).
Result<std::optional<ResourceId>, CommandError> optional_rid_arg(const nlohmann::json& args, std::string_view command,
                                                                 std::string_view key);
Result<bool, CommandError> bool_arg(const nlohmann::json& args, std::string_view command, std::string_view key);
Result<std::string, CommandError> text_arg(const nlohmann::json& args, std::string_view command, std::string_view key);
Result<std::optional<std::string>, CommandError> optional_text_arg(const nlohmann::json& args,
                                                                   std::string_view command, std::string_view key);
// The longest text a native object keeps: a menu entry's text, a tray's tooltip, title or folder.
inline constexpr std::size_t kMaxObjectText = 4096;  // bytes of UTF-8
// A text the object keeps, of at most kMaxObjectText bytes; the second may be left out or null.
Result<std::string, CommandError> kept_text_arg(const nlohmann::json& args, std::string_view command,
                                                std::string_view key);
Result<std::optional<std::string>, CommandError> optional_kept_text_arg(const nlohmann::json& args,
                                                                        std::string_view command, std::string_view key);
// A whole number from 0 to `max`.
Result<std::uint64_t, CommandError> count_arg(const nlohmann::json& args, std::string_view command,
                                              std::string_view key, std::uint64_t max);

// Bytes as a page sends them: a JSON array of numbers 0 to 255, or Base64 text (the page
// functions send Base64, which is a third of the size). At most `cap` bytes.
Result<std::vector<std::uint8_t>, CommandError> bytes_arg(const nlohmann::json& args, std::string_view command,
                                                          std::string_view key, std::size_t cap);

}  // namespace brenvo::shell::page_api
