#pragma once

// Punycode (RFC 3492): the code points a label's "xn--" form stands for, and the form of a
// label's code points. Pure functions; safe from any thread.

#include <optional>
#include <string>
#include <string_view>

namespace brenvo::web {

// Decodes `encoded`, the part of a label after "xn--", into its code points; nothing when it is
// not valid Punycode (a byte outside the digits, a number that overflows, a code point past
// U+10FFFF).
std::optional<std::u32string> punycode_decode(std::string_view encoded);

// Appends the Punycode of `input` (the part of a label after "xn--") to `out`, digits in lower
// case; false, with `out` partly written, when its numbers come near overflowing (labels of
// millions of code points).
bool punycode_encode(std::u32string_view input, std::string& out);

}  // namespace brenvo::web
