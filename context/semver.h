#pragma once

// Versions as Semantic Versioning 2.0.0 defines them: MAJOR.MINOR.PATCH, an optional pre-release
// part after "-" and optional build metadata after "+", and their precedence.

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace brenvo::context {

struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre_release;  // dot-separated identifiers, in order; empty when none
  std::vector<std::string> build;        // build metadata identifiers; ignored by precedence

  // Fails with a short text naming what is wrong ("leading zero in minor version", ...).
  static Result<SemanticVersion> parse(std::string_view text);

  std::string to_string() const;

  // Same version, build metadata included.
  friend bool operator==(const SemanticVersion&, const SemanticVersion&) = default;
};

// Precedence: numeric parts first, then a version with a pre-release part before one without,
// then the pre-release identifiers one by one. Build metadata does not take part, so two versions
// may be equivalent in precedence without being equal.
std::strong_ordering compare_precedence(const SemanticVersion& a, const SemanticVersion& b);

}  // namespace brenvo::context
