#pragma once

// JSON helpers on top of nlohmann-json: compact text in field order, non-ASCII as UTF-8.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace brenvo::formats {

// One JSON string with the standard escapes (formats/escape.h); text that is not valid UTF-8 is
// written lossily.
std::string to_json_string(std::string_view text);

// The description of a JSON value used in argument failures: "null", "boolean `true`",
// "integer `5`", "floating point `1.5`", "string \"x\"", "sequence", "map".
std::string describe_json_value(const nlohmann::json& value);

}  // namespace brenvo::formats
