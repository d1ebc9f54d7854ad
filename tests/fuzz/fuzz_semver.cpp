// Semantic versions (text NUL text): a parsed version prints to text that parses to it again,
// and precedence is a consistent order.

#include "context/semver.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace brenvo;
  using context::SemanticVersion;
  const auto [left_text, right_text, has_right] = fuzz::split_at_nul(fuzz::as_text(data, size));
  const auto left = SemanticVersion::parse(left_text);
  if (left) {
    const auto again = SemanticVersion::parse(left->to_string());
    if (!again || !(*again == *left)) fuzz::property_failed("to_string parses back", left->to_string());
    if (compare_precedence(*left, *left) != std::strong_ordering::equal) {
      fuzz::property_failed("a version equals itself in precedence", left_text);
    }
  }
  const auto right = SemanticVersion::parse(right_text);
  if (left && right) {
    const auto forward = compare_precedence(*left, *right);
    const auto backward = compare_precedence(*right, *left);
    if ((forward < 0) != (backward > 0) || (forward == 0) != (backward == 0)) {
      fuzz::property_failed("precedence is antisymmetric", left_text);
    }
  }
  return 0;
}
