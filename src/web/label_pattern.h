#pragma once

// Shell-style wildcard patterns for window labels: "*" any run of characters, "?" one character,
// "[...]" a class; matched against the whole label.
//
// A class lists characters and ranges ("[a-z0-9]"); "!" right after "[" negates it, a "]" right
// after "[" or "[!" is a member, and a "-" first or last is itself. Characters are code points.

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace brenvo::web {

class LabelPattern {
 public:
  // Fails on a "[" without its "]", with a text saying so.
  static Result<LabelPattern> compile(std::string_view pattern);
  bool matches(std::string_view label) const;
  const std::string& text() const { return text_; }

 private:
  struct Range {
    char32_t first;
    char32_t last;
  };
  struct Element {
    enum class Kind { kLiteral, kAnyOne, kAnyRun, kClass } kind = Kind::kLiteral;
    char32_t literal = 0;
    bool negated = false;
    std::vector<Range> ranges;
    bool matches_one(char32_t c) const;
  };

  std::string text_;
  std::vector<Element> elements_;
};

}  // namespace brenvo::web
