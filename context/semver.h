#pragma once

// Versions as Semantic Versioning 2.0.0 defines them: MAJOR.MINOR.PATCH, an optional pre-release
// part after "-" and optional build metadata after "+". The program parses its own version only,
// so there is no precedence order.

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

}  // namespace brenvo::context
