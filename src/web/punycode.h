#pragma once

// Punycode decoding (RFC 3492): the code points a label's "xn--" form stands for. Pure
// functions; safe from any thread.

#include <optional>
#include <string>
#include <string_view>

namespace brenvo::web {

// Decodes `encoded`, the part of a label after "xn--", into its code points; nothing when it is
// not valid Punycode (a byte outside the digits, a number that overflows, a code point past
// U+10FFFF).
std::optional<std::u32string> punycode_decode(std::string_view encoded);

}  // namespace brenvo::web
