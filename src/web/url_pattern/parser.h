#pragma once

// Pattern strings of URL patterns: the tokenizer, the pattern parser that turns a pattern string
// into a part list, and the writer that turns a part list back into a normalised pattern string.

#include <cstdint>
#include <string>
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

enum class PartType : std::uint8_t { kFixedText, kRegexp, kSegmentWildcard, kFullWildcard };
enum class Modifier : std::uint8_t { kNone, kOptional, kZeroOrMore, kOneOrMore };

struct Part {
  PartType type = PartType::kFixedText;
  std::string value;  // the fixed text, or a regexp part's expression
  Modifier modifier = Modifier::kNone;
  std::string name;  // the group's name; digits for an unnamed group
  std::string prefix;
  std::string suffix;
};

// How a component's pattern treats separators: `delimiter` ends a segment wildcard, `prefix` is
// taken into a group that follows it. '\0' stands for none.
struct PatternOptions {
  char delimiter = '\0';
  char prefix = '\0';
  bool ignore_case = false;
};

inline constexpr PatternOptions kDefaultOptions{};
inline constexpr PatternOptions kHostnameOptions{'.', '\0', false};
inline constexpr PatternOptions kPathnameOptions{'/', '/', false};

// Validates and encodes a piece of fixed text of one component ("canonicalize a hostname", ...).
using EncodingCallback = Result<std::string> (*)(std::string_view);

Result<std::vector<Part>> parse_pattern_string(std::string_view input, const PatternOptions& options,
                                               EncodingCallback encode);

// The normalised pattern string of a part list.
std::string generate_pattern_string(const std::vector<Part>& parts, const PatternOptions& options);

// The text with the pattern syntax characters escaped by a backslash.
std::string escape_pattern_string(std::string_view input);

// The regexp a segment wildcard stands for under `options` ("[^\/]+?" in a pathname).
std::string segment_wildcard_regexp(const PatternOptions& options);

}  // namespace brenvo::web::url_pattern
