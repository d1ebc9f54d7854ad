#pragma once

// The URL Pattern tokenizer: splits a pattern string into the tokens that the pattern parser and
// the constructor-string parser read. Pure functions; safe from any thread.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace brenvo::web::url_pattern {

enum class TokenType : std::uint8_t {
  kOpen,           // "{"
  kClose,          // "}"
  kRegexp,         // "(...)", the value without the parentheses
  kName,           // ":name", the value without the colon
  kChar,           // a code point without special meaning
  kEscapedChar,    // "\c", the value without the backslash
  kOtherModifier,  // "?" or "+"
  kAsterisk,       // "*"
  kEnd,
  kInvalidChar,
};

enum class TokenizePolicy : std::uint8_t { kStrict, kLenient };

struct Token {
  TokenType type = TokenType::kInvalidChar;
  std::size_t index = 0;   // byte offset of the token's first code point in the input
  std::string_view value;  // a view into the tokenized input
};

// Splits a pattern string (valid UTF-8) into tokens; the last one has type kEnd. Under the strict
// policy a malformed name, regexp or trailing backslash is an error; the lenient policy turns it
// into a kInvalidChar token.
Result<std::vector<Token>> tokenize(std::string_view input, TokenizePolicy policy);

// True for code points that may start (`first`) or continue an ECMAScript identifier.
bool is_valid_name_code_point(char32_t code_point, bool first);

}  // namespace brenvo::web::url_pattern
