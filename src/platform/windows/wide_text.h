#pragma once

// Text across the Windows boundary. The system speaks UTF-16, which may hold unpaired surrogates
// in names; the program speaks UTF-8. A system text is carried in the generalised form of UTF-8
// that also encodes a lone surrogate as its three-byte sequence, so that every name the system
// gives can be handed back to it unchanged. Such a text is not valid UTF-8 (is_valid_utf8 says
// false), which is how the rest of the program tells "not valid Unicode". Pure functions; any
// thread.

#include <optional>
#include <string>
#include <string_view>

namespace brenvo::platform::windows {

// UTF-16 to the generalised UTF-8; never fails.
std::string from_wide(std::wstring_view text);

// The generalised UTF-8 (lone surrogates included) to UTF-16; nothing for bytes of any other
// form (stray continuation bytes, overlong forms, values past U+10FFFF, cut sequences).
std::optional<std::wstring> to_wide(std::string_view text);

}  // namespace brenvo::platform::windows
