// Semantic versions: a parsed version prints to text that parses to the same version.

#include "context/semver.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace brenvo;
  using context::SemanticVersion;
  const std::string_view text = fuzz::as_text(data, size);
  const auto version = SemanticVersion::parse(text);
  if (version) {
    const auto again = SemanticVersion::parse(version->to_string());
    if (!again || !(*again == *version)) fuzz::property_failed("to_string parses back", version->to_string());
  }
  return 0;
}
