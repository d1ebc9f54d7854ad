#pragma once

// UTF-8 helpers shared by every module: validation, lossy conversion, scalar-value walking.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brenvo {

// True when the bytes are well-formed UTF-8 (no overlongs, no surrogates, nothing above U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// The bytes with every ill-formed sequence replaced by U+FFFD, as the WHATWG "UTF-8 decode" does
// (maximal subparts replaced one by one).
std::string to_utf8_lossy(std::string_view bytes);

// Decodes the scalar value that starts at `pos` of valid UTF-8 and advances `pos` past it.
// Returns nothing (and leaves `pos`) when the bytes there are not well-formed.
std::optional<char32_t> next_code_point(std::string_view bytes, std::size_t& pos);

// Appends the UTF-8 encoding of a scalar value.
void append_utf8(std::string& out, char32_t code_point);

}  // namespace brenvo
