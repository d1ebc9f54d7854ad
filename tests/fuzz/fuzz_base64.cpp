// Strict Base64: any bytes encode to text that decodes back to them, and any text that decodes
// is exactly the encoding of what it decodes to (strict decoding has one text per byte string).

#include <algorithm>
#include <span>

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
  if (const auto bytes = formats::base64_decode(text)) {
    if (formats::base64_encode(*bytes) != text) fuzz::property_failed("encode(decode(text)) == text", text);
  }
  return 0;
}
