/*
 * Reads single keys of a page command's JSON argument object into typed values, and every failure
 * is one text built by bad_object_arg that names the key, the command and the reason. find_arg
 * locates the value and whole_number accepts only non-negative integers, whether JSON holds them
 * as signed or unsigned; the typed readers build on these two. Each optional reader treats an
 * absent or null key as none and otherwise calls its required reader, and the kept readers add the
 * kMaxObjectText limit after text_arg. bytes_arg takes either Base64 text or an array of numbers
 * and bounds both by its cap.
 */
#include "shell/page_api/object_args.h"

#include <limits>

#include "formats/base64.h"
#include "formats/json.h"

namespace brenvo::shell::page_api {

using nlohmann::json;

namespace {

// The reason part of a wrong-type failure: what was found, as describe_json_value puts it, then
// what the command wanted.
std::string invalid_type(const json& value, std::string_view expected) {
  return "invalid type: " + formats::describe_json_value(value) + ", expected " + std::string(expected);
}

}  // namespace

// Floats never pass, not even 3.0, because neither integer test holds for a JSON float; a negative
// signed value such as -1 gives nothing.
std::optional<std::uint64_t> whole_number(const json& value) {
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  // The sign test comes before the cast, so -1 cannot wrap to a huge unsigned value.
  if (value.is_number_integer() && value.get<std::int64_t>() >= 0) return static_cast<std::uint64_t>(value.get<std::int64_t>());
  return std::nullopt;
}

CommandError bad_object_arg(std::string_view command, std::string_view key, std::string_view reason) {
  std::string text = "invalid args `";
  text.append(key).append("` for command `").append(command).append("`: ").append(reason);
  return CommandError(std::move(text));
}

const json* find_arg(const json& args, std::string_view key) {
  if (!args.is_object()) return nullptr;
  const auto found = args.find(key);
  return found == args.end() ? nullptr : &*found;
}

Result<ResourceId, CommandError> rid_arg(const json& args, std::string_view command, std::string_view key) {
  const json* value = find_arg(args, key);
  const auto number = value ? whole_number(*value) : std::nullopt;
  // An absent key, a non-number, a negative number and one above ResourceId's range all get the
  // same message; the range test keeps the cast below from truncating.
  if (!number || *number > std::numeric_limits<ResourceId>::max()) {
    return Failure{bad_object_arg(command, key, "expected a resource id (a whole number)")};
  }
  return static_cast<ResourceId>(*number);
}

Result<std::optional<ResourceId>, CommandError> optional_rid_arg(const json& args, std::string_view command,
                                                                 std::string_view key) {
  const json* value = find_arg(args, key);
  // Null counts as left out, so a page may send {rid: null} to mean no object.
  if (value == nullptr || value->is_null()) return std::optional<ResourceId>();
  // rid_arg looks the key up again, so a bad value fails with the same text the required reader
  // gives.
  BRENVO_TRY(ResourceId rid, rid_arg(args, command, key));
  return std::optional<ResourceId>(rid);
}

Result<bool, CommandError> bool_arg(const json& args, std::string_view command, std::string_view key) {
  const json* value = find_arg(args, key);
  // An absent key and a wrong type get different messages; a null value is a wrong type here, not
  // an absence.
  if (value == nullptr) return Failure{bad_object_arg(command, key, "a boolean is required")};
  if (!value->is_boolean()) return Failure{bad_object_arg(command, key, invalid_type(*value, "a boolean"))};
  return value->get<bool>();
}

Result<std::string, CommandError> text_arg(const json& args, std::string_view command, std::string_view key) {
  const json* value = find_arg(args, key);
  if (value == nullptr) return Failure{bad_object_arg(command, key, "a string is required")};
  if (!value->is_string()) return Failure{bad_object_arg(command, key, invalid_type(*value, "a string"))};
  return value->get<std::string>();
}

Result<std::optional<std::string>, CommandError> optional_text_arg(const json& args, std::string_view command,
                                                                   std::string_view key) {
  const json* value = find_arg(args, key);
  if (value == nullptr || value->is_null()) return std::optional<std::string>();
  BRENVO_TRY(std::string text, text_arg(args, command, key));
  return std::optional<std::string>(std::move(text));
}

namespace {

std::optional<CommandError> too_long(const std::string& text, std::string_view command, std::string_view key) {
  // The limit counts bytes, not characters, and is inclusive: a text of exactly kMaxObjectText
  // bytes passes.
  if (text.size() <= kMaxObjectText) return std::nullopt;
  return bad_object_arg(command, key, "longer than " + std::to_string(kMaxObjectText) + " bytes");
}

}  // namespace

Result<std::string, CommandError> kept_text_arg(const json& args, std::string_view command, std::string_view key) {
  BRENVO_TRY(std::string text, text_arg(args, command, key));
  if (auto refused = too_long(text, command, key)) return Failure{std::move(*refused)};
  return text;
}

Result<std::optional<std::string>, CommandError> optional_kept_text_arg(const json& args, std::string_view command,
                                                                        std::string_view key) {
  BRENVO_TRY(std::optional<std::string> text, optional_text_arg(args, command, key));
  // The length is checked only when a text came; absent or null still gives none.
  if (auto refused = text ? too_long(*text, command, key) : std::nullopt) return Failure{std::move(*refused)};
  return text;
}

Result<std::uint64_t, CommandError> count_arg(const json& args, std::string_view command, std::string_view key,
                                              std::uint64_t max) {
  const json* value = find_arg(args, key);
  const auto number = value ? whole_number(*value) : std::nullopt;
  // The bound is inclusive: with max 10, 10 passes and 11 fails, with the same message as a
  // missing or non-numeric value.
  if (!number || *number > max) {
    return Failure{bad_object_arg(command, key, "expected a whole number from 0 to " + std::to_string(max))};
  }
  return *number;
}

Result<std::vector<std::uint8_t>, CommandError> bytes_arg(const json& args, std::string_view command,
                                                          std::string_view key, std::size_t cap) {
  const json* value = find_arg(args, key);
  // Built once, because both the Base64 and the array branches refuse with it.
  const std::string too_many = "more than " + std::to_string(cap) + " bytes";
  if (value != nullptr && value->is_string()) {
    const std::string& text = value->get_ref<const std::string&>();
    // A rough size test before decoding, so a huge text fails without being decoded. Every 4
    // characters decode to at most 3 bytes, and up to 2 of those may be padding, hence the slack
    // of 2: with cap 4, "AAAAAA==" estimates 6, which is not above 6, so it goes on to the exact
    // test.
    if (text.size() / 4 * 3 > cap + 2) return Failure{bad_object_arg(command, key, too_many)};
    auto decoded = formats::base64_decode(text);
    if (!decoded) return Failure{bad_object_arg(command, key, "not Base64: " + decoded.error())};
    // The exact test, on the decoded length.
    if (decoded->size() > cap) return Failure{bad_object_arg(command, key, too_many)};
    return std::move(decoded).value();
  }
  // Anything that is neither a string nor an array, an absent key included, gets this one message.
  if (value == nullptr || !value->is_array()) {
    return Failure{bad_object_arg(command, key, "expected bytes (an array of numbers 0 to 255, or Base64 text)")};
  }
  // The length is checked before any element is read, so an oversized array fails at once.
  if (value->size() > cap) return Failure{bad_object_arg(command, key, too_many)};
  std::vector<std::uint8_t> bytes;
  bytes.reserve(value->size());
  for (const json& byte : *value) {
    const auto number = whole_number(byte);
    // One bad element fails the whole value: 256, 1.5, -1 and "1" are all refused.
    if (!number || *number > 255) return Failure{bad_object_arg(command, key, "expected bytes (numbers 0 to 255)")};
    bytes.push_back(static_cast<std::uint8_t>(*number));
  }
  return bytes;
}

}  // namespace brenvo::shell::page_api
