// The arguments of a page call as the bridge receives them: JSON text, parsed without
// exceptions, then described and decoded as the commands take their text, number and file
// arguments. Properties: the JSON string writer's output reads back as the same valid text, and
// the arguments parser's fast path for long strings (taken here for every string) accepts and
// gives exactly what the general parser does.

#include <nlohmann/json.hpp>

#include "base/utf8.h"
#include "commands/file_payload.h"
#include "fuzz_input.h"
#include "shell/command_frame.h"
#include "formats/json.h"
#include "formats/json_parse.h"

namespace {

void check_json_string(std::string_view text) {
  const std::string written = brenvo::formats::to_json_string(text);
  const auto read = nlohmann::json::parse(written, nullptr, /*allow_exceptions=*/false);
  if (!read.is_string()) brenvo::fuzz::property_failed("to_json_string writes one JSON string", written);
  if (brenvo::is_valid_utf8(text) && read.get_ref<const std::string&>() != text) {
    brenvo::fuzz::property_failed("valid text reads back unchanged", written);
  }
}

void visit(const nlohmann::json& value, int depth) {
  (void)brenvo::formats::describe_json_value(value);
  if (depth > 64) return;
  if (value.is_string()) check_json_string(value.get_ref<const std::string&>());
  if (value.is_structured()) {
    for (const auto& item : value) visit(item, depth + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace brenvo;
  const std::string_view text = fuzz::as_text(data, size);
  check_json_string(text);
  auto args = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  const auto fast = brenvo::formats::parse_json_text(text, 1);
  if (fast.is_discarded() != args.is_discarded() || (!args.is_discarded() && fast != args)) {
    brenvo::fuzz::property_failed("the fast arguments parser gives the general parser's value", std::string(text));
  }
  if (args.is_discarded()) return 0;
  visit(args, 0);

  shell::CommandCall call;
  call.name = "fuzz";
  call.args = std::move(args);
  for (const char* key : {"url", "relPath", "filename", "count", "dataB64"}) {
    (void)shell::take_string_arg(call, "fuzz", key);
    (void)shell::take_int_arg(call, "fuzz", key);
  }
  (void)commands::take_file_payload(call, "fuzz");
  return 0;
}
