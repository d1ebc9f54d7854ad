// Strict Base64: any bytes encode to text that decodes back to them, and any text that decodes
// is exactly the encoding of what it decodes to (strict decoding has one text per byte string).
// The check fails exactly when decoding does, with the same text, and a checked text's slices
// are the decoded bytes.

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "formats/base64.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace brenvo;
  const std::string encoded = formats::base64_encode(std::span(data, size));
  const auto decoded = formats::base64_decode(encoded);
  if (!decoded || decoded->size() != size || !std::equal(decoded->begin(), decoded->end(), data)) {
    fuzz::property_failed("decode(encode(bytes)) == bytes", encoded);
  }
  const std::string_view text = fuzz::as_text(data, size);
  const auto bytes = formats::base64_decode(text);
  if (bytes && formats::base64_encode(*bytes) != text) {
    fuzz::property_failed("encode(decode(text)) == text", text);
  }

  const auto checked = formats::base64_check(std::string(text));
  if (checked.ok() != bytes.ok() || (!bytes && checked.error() != bytes.error())) {
    fuzz::property_failed("check(text) fails as decode(text) does", text);
  }
  if (!checked) return 0;
  // Slices of one to six groups, picked by the text's length.
  formats::Base64Slices slices(*checked, 3 * (1 + size % 6));
  std::vector<std::uint8_t> sliced;
  for (auto slice = slices.next(); !slice.empty(); slice = slices.next()) {
    sliced.insert(sliced.end(), slice.begin(), slice.end());
  }
  if (sliced != *bytes) fuzz::property_failed("slices of check(text) == decode(text)", text);
  return 0;
}
