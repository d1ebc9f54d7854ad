// The Windows path grammar on any text: every function answers, and the answers agree with
// each other (an absolute path has a prefix; the last component is the last name).

#include "fuzz_input.h"
#include "platform/windows/path_grammar.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace brenvo::platform;
  const std::string_view path = brenvo::fuzz::as_text(data, size);
  const auto prefix = windows::windows_parse_prefix(path);
  const auto components = windows::windows_split_path_components(path);
  const bool absolute = windows::windows_is_absolute_path(path);
  const auto last = windows::windows_last_component(path);
  (void)windows::windows_has_parent(path);
  if (absolute && !prefix) brenvo::fuzz::property_failed("an absolute path has a prefix", path);
  if (prefix && (components.empty() || components.front().kind != PathComponent::Kind::Prefix)) {
    brenvo::fuzz::property_failed("the prefix is the first component", path);
  }
  if (last && (components.empty() || components.back().kind != PathComponent::Kind::Normal ||
               components.back().text != *last)) {
    brenvo::fuzz::property_failed("the last component is the last name", path);
  }
  return 0;
}
