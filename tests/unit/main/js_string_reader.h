#pragma once

// Reads a JavaScript string literal back out of a script text the way a JavaScript parser would,
// so tests can check that outside text stays inside its literal.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/utf8.h"

namespace brenvo::testing {

struct ReadLiteral {
  std::string value;    // what the literal evaluates to
  std::size_t end = 0;  // the offset just after the closing quote
};

// The literal that starts at `start` (on its opening quote). Nothing when the literal is not
// closed, or when a raw line terminator (LF, CR, U+2028, U+2029) would end it early.
inline std::optional<ReadLiteral> read_js_string_literal(std::string_view script, std::size_t start) {
  if (start >= script.size() || (script[start] != '"' && script[start] != '\'')) return std::nullopt;
  const char quote = script[start];
  ReadLiteral out;
  std::size_t i = start + 1;
  while (i < script.size()) {
    const char c = script[i];
    if (c == quote) {
      out.end = i + 1;
      return out;
    }
    if (c == '\n' || c == '\r') return std::nullopt;
    if (script.substr(i, 3) == "\xE2\x80\xA8" || script.substr(i, 3) == "\xE2\x80\xA9") return std::nullopt;
    if (c != '\\') {
      out.value += c;
      ++i;
      continue;
    }
    if (i + 1 >= script.size()) return std::nullopt;
    const char e = script[i + 1];
    i += 2;
    switch (e) {
      case 'n':
        out.value += '\n';
        break;
      case 'r':
        out.value += '\r';
        break;
      case 't':
        out.value += '\t';
        break;
      case 'b':
        out.value += '\b';
        break;
      case 'f':
        out.value += '\f';
        break;
      case 'v':
        out.value += '\v';
        break;
      case '0':
        out.value += '\0';
        break;
      case 'x':
      case 'u': {
        const std::size_t digits = e == 'x' ? 2 : 4;
        if (i + digits > script.size()) return std::nullopt;
        const auto code = std::stoul(std::string(script.substr(i, digits)), nullptr, 16);
        i += digits;
        append_utf8(out.value, static_cast<char32_t>(code));
        break;
      }
      default:
        out.value += e;
        break;  // \\ \' \" and identity escapes
    }
  }
  return std::nullopt;
}

}  // namespace brenvo::testing
