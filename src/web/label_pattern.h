#pragma once

// Shell-style wildcard patterns for window labels: "*" any run of characters, "?" one character,
// "[...]" a class; matched against the whole label.

#include <string>
#include <string_view>

#include "base/result.h"

namespace brenvo::web {

class LabelPattern {
 public:
  static Result<LabelPattern> compile(std::string_view pattern);
  bool matches(std::string_view label) const;
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace brenvo::web
