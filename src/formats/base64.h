#pragma once

// Strict Base64 of RFC 4648, section 4: the standard alphabet, "=" padding, nothing skipped.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace brenvo::formats {

// Decodes strictly; a failure carries the decoder's text ("Invalid symbol 32, offset 2.",
// "Invalid input length: 5", "Invalid padding", "Invalid last symbol 82, offset 1.").
Result<std::vector<std::uint8_t>> base64_decode(std::string_view text);

std::string base64_encode(std::span<const std::uint8_t> bytes);

}  // namespace brenvo::formats
