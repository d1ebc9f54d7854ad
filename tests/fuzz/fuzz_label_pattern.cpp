// Window-label patterns (pattern NUL label): compile and match any bytes; a pattern without
// special characters matches exactly itself.

#include "fuzz_input.h"
#include "web/label_pattern.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace brenvo;
  const auto [pattern_text, label, has_label] = fuzz::split_at_nul(fuzz::as_text(data, size));
  const auto pattern = web::LabelPattern::compile(pattern_text);
  if (!pattern) return 0;
  (void)pattern->matches(label);
  if (pattern_text.find_first_of("*?[") == std::string_view::npos && !pattern->matches(pattern_text)) {
    fuzz::property_failed("a plain label matches itself", pattern_text);
  }
  return 0;
}
