#pragma once

// Matching a component string against a compiled part list. The part list stands for the regular
// expression the URL Pattern Standard builds from it; it is compiled to an automaton
// (automaton.h) that is simulated over the text in one pass, one thread per instruction, the
// threads kept in the order a backtracking regexp engine would try its choices. So a match takes
// time linear in the text's length for a given pattern, uses no recursion, and reports the same
// groups as the regular expression. A matcher is immutable once created and may be used from any
// number of threads at once.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "web/url_pattern/automaton.h"
#include "web/url_pattern/parser.h"

namespace brenvo::web::url_pattern {

// Texts longer than this match nothing: the web engine loads no URL longer than 2 MiB.
inline constexpr std::size_t kMaxMatchedTextBytes = 2 * 1024 * 1024;

class ComponentMatcher {
 public:
  ComponentMatcher() = default;  // matches only the empty string
  // Fails for parts this matcher cannot run: regular-expression groups.
  static Result<ComponentMatcher> create(std::vector<Part> parts, const PatternOptions& options);

  const std::vector<std::string>& group_names() const { return group_names_; }

  // Whether the whole text matches. Allocates nothing unless the pattern is unusually long (its
  // automaton's working lists then take one allocation).
  bool matches(std::string_view text) const;
  // The same, filling one entry per group (nothing for a group that took no part in the match).
  bool match(std::string_view text, std::vector<std::optional<std::string_view>>& groups) const;
  // How many steps matches(text) takes, every instruction the simulation visits and every
  // character it reads counted; for tests and benchmarks of the linear bound.
  std::size_t count_steps(std::string_view text) const;

 private:
  // The shapes of most patterns need no automaton: plain text (or nothing), and one "*" between
  // two plain texts ("*", "/app/*", "*.example.com"), whose group is what lies between them.
  enum class Shape : std::uint8_t { kAutomaton, kExactText, kWildcardBetweenTexts };

  ComponentMatcher(const std::vector<Part>& parts, const PatternOptions& options);
  bool literal_at(std::string_view text, std::size_t pos, std::string_view literal) const;
  // The wildcard's text for kWildcardBetweenTexts, when the text matches.
  std::optional<std::string_view> between_texts(std::string_view text) const;

  Automaton automaton_;
  std::vector<std::string> group_names_;
  std::string head_;  // kExactText: the whole text; kWildcardBetweenTexts: the text before "*"
  std::string tail_;  // kWildcardBetweenTexts: the text after "*"
  bool ignore_case_ = false;
  Shape shape_ = Shape::kExactText;
};

}  // namespace brenvo::web::url_pattern
