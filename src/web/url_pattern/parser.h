#pragma once

// Pattern strings of URL patterns: the pattern parser that turns a pattern string into a part
// list, and the writer that turns a part list back into a normalised pattern string. Pure
// functions; safe from any thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace brenvo::web::url_pattern {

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
