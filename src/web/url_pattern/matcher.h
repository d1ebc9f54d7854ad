#pragma once

// Matching a component string against a compiled part list. The part list stands for the regular
// expression the URL Pattern Standard builds from it ("^...$", lazy segment wildcards, greedy full
// wildcards and modifiers); the matcher walks the parts directly with backtracking in the same
// order of preference, so it finds the same match and the same groups without a regex engine.
//
// Whether the parts from a given one on match the rest of the text from a given position depends
// on nothing else, so once such a (part, position) pair has failed, a match remembers it and never
// tries it again. That bounds one match by about parts x length^2 steps whatever the pattern and
// text, where plain backtracking over a run of wildcards grows exponentially. A matcher is
// immutable once created and may be used from any number of threads at once.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "web/url_pattern/parser.h"

namespace brenvo::web::url_pattern {

class ComponentMatcher {
 public:
  ComponentMatcher() = default;  // matches only the empty string
  // Fails for parts this matcher cannot run: regular-expression groups.
  static Result<ComponentMatcher> create(std::vector<Part> parts, const PatternOptions& options);

  const std::vector<std::string>& group_names() const { return group_names_; }

  // Whether the whole text matches; allocates nothing.
  bool matches(std::string_view text) const;
  // The same, filling one entry per group (nothing for a group that took no part in the match).
  bool match(std::string_view text, std::vector<std::optional<std::string_view>>& groups) const;
  // How many matching steps a test of `text` takes, for tests and benchmarks of the bound.
  std::size_t count_steps(std::string_view text) const;

 private:
  struct Capture {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool set = false;
  };
  struct Run;
  enum class Shape : std::uint8_t { kGeneral, kAnything, kExactText };

  ComponentMatcher(std::vector<Part> parts, const PatternOptions& options);

  bool match_from(std::size_t part_index, std::size_t pos, Run& run) const;
  template <class Continue>
  bool match_fixed(const Part& part, std::size_t pos, Run& run, Continue&& next) const;
  template <class Continue>
  bool match_group(const Part& part, std::size_t part_index, std::size_t pos, Run& run,
                   Continue&& next) const;
  template <class Continue>
  bool for_each_body_end(const Part& part, std::size_t pos, const Run& run, Continue&& next,
                         std::size_t only_end = kNoFixedTail) const;
  bool body_can_span(const Part& part, std::string_view text, std::size_t begin, std::size_t end) const;
  template <class Continue>
  bool for_each_repeated_body_end(const Part& part, std::size_t pos, const Run& run, Continue&& next) const;
  template <class Continue>
  bool match_repetitions(const Part& part, std::size_t part_index, std::size_t pos, Run& run,
                         Continue&& next) const;
  bool literal_at(std::string_view text, std::size_t pos, std::string_view literal) const;

  std::vector<Part> parts_;
  std::vector<std::size_t> group_of_part_;
  // For each part, the length of the plain fixed text that makes up all the parts after it, or
  // kNoFixedTail when a group or a modifier follows. A group before such a tail can only end
  // where the tail begins, which spares trying its other ends.
  std::vector<std::size_t> fixed_tail_after_;
  static constexpr std::size_t kNoFixedTail = static_cast<std::size_t>(-1);
  std::vector<std::string> group_names_;
  PatternOptions options_;
  Shape shape_ = Shape::kGeneral;
};

}  // namespace brenvo::web::url_pattern
