#pragma once

// Parsing JSON text that may carry a whole file: the same value and the same acceptance as
// nlohmann::json::parse, fast for long strings. The general parser reads a string one character
// at a time through its lexer, which for a file's Base64 text (tens of MB) takes seconds; here a
// long string of plain ASCII (no escape, no control character) is found by a quick scan, stood
// in for by a short marker while the rest is parsed, and copied into the value afterwards.
//
// Threads: pure; call from any thread.

#include <string_view>

#include <nlohmann/json.hpp>

namespace brenvo::formats {

// Strings at least this long are copied aside rather than lexed.
inline constexpr std::size_t kLongJsonString = 4096;

// The value of `text`, or a discarded value (is_discarded()) when it is not valid JSON. Plain
// strings of `long_string` characters or more take the fast path (any length gives the same
// value; the fuzz target uses 1 to take it for every string).
nlohmann::json parse_json_text(std::string_view text, std::size_t long_string = kLongJsonString);

}  // namespace brenvo::formats
