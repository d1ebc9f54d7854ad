/*
 * Compiles a wildcard pattern once into a list of elements (literal, any one, any run, or a class
 * of ranges) and matches whole labels against that list. Pattern and label are both decoded to
 * code points first, each undecodable byte as U+FFFD, so "?" and error positions count code points
 * rather than bytes.
 */
#include "web/label_pattern.h"

#include "base/utf8.h"

namespace brenvo::web {
namespace {

std::u32string decode(std::string_view text) {
  std::u32string out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto c = next_code_point(text, pos);
    // An undecodable byte becomes U+FFFD and is stepped over on its own, so decoding always moves
    // forward and never fails.
    if (c) {
      out.push_back(*c);
    } else {
      out.push_back(U'\uFFFD');
      ++pos;
    }
  }
  return out;
}

}  // namespace

bool LabelPattern::Element::matches_one(char32_t c) const {
  switch (kind) {
    case Kind::kLiteral:
      return c == literal;
    case Kind::kAnyOne:
      return true;
    case Kind::kAnyRun:
      return true;
    case Kind::kClass:
      break;
  }
  // A class matches when some range holds c, turned around when negated: "[!a-c]" matches "d" but
  // not "b".
  bool member = false;
  for (const Range& range : ranges) member = member || (c >= range.first && c <= range.last);
  return member != negated;
}

Result<LabelPattern> LabelPattern::compile(std::string_view pattern) {
  LabelPattern compiled;
  compiled.text_ = std::string(pattern);
  const std::u32string chars = decode(pattern);
  for (std::size_t i = 0; i < chars.size(); ++i) {
    Element element;
    if (chars[i] == U'*') {
      element.kind = Element::Kind::kAnyRun;
    } else if (chars[i] == U'?') {
      element.kind = Element::Kind::kAnyOne;
    } else if (chars[i] == U'[') {
      const std::size_t open = i;
      element.kind = Element::Kind::kClass;
      std::size_t j = i + 1;
      if (j < chars.size() && chars[j] == U'!') {
        element.negated = true;
        ++j;
      }
      // The first character may be "]" without closing the class.
      const std::size_t first_member = j;
      for (; j < chars.size() && (chars[j] != U']' || j == first_member); ++j) {
        // A "-" with a member on each side makes a range. One that comes first or just before "]"
        // is a literal: "[a-]" gives "a" and "-".
        if (j + 2 < chars.size() && chars[j + 1] == U'-' && chars[j + 2] != U']') {
          // A reversed range such as "z-a" fails the compile rather than matching nothing.
          if (chars[j + 2] < chars[j]) {
            return fail("invalid range in label pattern \"" + compiled.text_ + "\"");
          }
          element.ranges.push_back({chars[j], chars[j + 2]});
          j += 2;
        } else {
          element.ranges.push_back({chars[j], chars[j]});
        }
      }
      if (j >= chars.size()) {
        return fail("unclosed \"[\" at position " + std::to_string(open) + " in label pattern \"" +
                    compiled.text_ + "\"");
      }
      // i lands on the closing "]", which the loop's ++i then steps past.
      i = j;
    } else {
      element.literal = chars[i];
    }
    compiled.elements_.push_back(std::move(element));
  }
  return compiled;
}

bool LabelPattern::matches(std::string_view label) const {
  const std::u32string chars = decode(label);
  // Greedy walk that goes back to the last "*" on a mismatch; linear in practice, and never
  // exponential because only the latest "*" is ever retried.
  std::size_t e = 0, c = 0;
  std::size_t star_element = std::u32string::npos, star_char = 0;
  while (c < chars.size()) {
    if (e < elements_.size() && elements_[e].kind == Element::Kind::kAnyRun) {
      star_element = e++;
      star_char = c;
    } else if (e < elements_.size() && elements_[e].matches_one(chars[c])) {
      ++e;
      ++c;
    } else if (star_element != std::u32string::npos) {
      e = star_element + 1;
      // The latest "*" takes one more character and the elements after it start again. For "a*c"
      // against "abc", "c" first fails on "b"; then the star takes "b" and "c" matches.
      c = ++star_char;
    } else {
      return false;
    }
  }
  while (e < elements_.size() && elements_[e].kind == Element::Kind::kAnyRun) ++e;
  return e == elements_.size();
}

}  // namespace brenvo::web
