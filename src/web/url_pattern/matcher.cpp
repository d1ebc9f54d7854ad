#include "web/url_pattern/matcher.h"

#include <cstdint>

namespace brenvo::web::url_pattern {

// One match in progress. Besides the captures it keeps the (part, position) pairs known to fail:
// whether the parts from `part` on match the text from `pos` to its end does not depend on the way
// the match got there, so a failed pair fails again and is not tried twice. Captures stay right:
// every group on the path that succeeds is set or cleared on that path.
//
// Short matches, nearly all of them, finish before the table is worth its allocation; it is made
// once a match has taken kStepsWithoutTable steps and covers what fails from then on.
struct ComponentMatcher::Run {
  // Two kinds of pair: "the parts from this one on" and "more rounds of this repeated group".
  enum class Kind : std::size_t { kFromPart = 0, kMoreRounds = 1 };
  static constexpr std::size_t kStepsWithoutTable = 512;

  Run(std::string_view text, Capture* captures, std::size_t part_count)
      : text(text), captures(captures), part_count(part_count) {}

  std::string_view text;
  Capture* captures;  // one per group, or null when only the answer is wanted
  std::size_t part_count;
  std::size_t steps = 0;
  std::vector<std::uint64_t> failed;  // bits by (kind, part, position); empty until needed

  void capture(std::size_t group, std::size_t begin, std::size_t end) {
    if (captures != nullptr) captures[group] = {begin, end, true};
  }
  void clear(std::size_t group) {
    if (captures != nullptr) captures[group].set = false;
  }

  // Counts a step; true when the pair is already known to fail.
  bool known_to_fail(Kind kind, std::size_t part, std::size_t pos) {
    if (++steps == kStepsWithoutTable) failed.assign((slot_count() + 63) / 64, 0);
    if (failed.empty()) return false;
    const std::size_t slot = slot_of(kind, part, pos);
    return (failed[slot / 64] >> (slot % 64)) & 1U;
  }
  // Passes `matched` through, remembering a failure.
  bool remember(Kind kind, std::size_t part, std::size_t pos, bool matched) {
    if (!matched && !failed.empty()) {
      const std::size_t slot = slot_of(kind, part, pos);
      failed[slot / 64] |= std::uint64_t{1} << (slot % 64);
    }
    return matched;
  }

 private:
  std::size_t slot_count() const { return 2 * (part_count + 1) * (text.size() + 1); }
  std::size_t slot_of(Kind kind, std::size_t part, std::size_t pos) const {
    return ((static_cast<std::size_t>(kind) * (part_count + 1)) + part) * (text.size() + 1) + pos;
  }
};

namespace {

constexpr char to_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c; }

// "." does not match line terminators; component strings of parsed URLs hold none, but the
// matcher keeps the rule for text from elsewhere.
constexpr bool is_line_terminator(char c) { return c == '\n' || c == '\r'; }

}  // namespace

Result<ComponentMatcher> ComponentMatcher::create(std::vector<Part> parts, const PatternOptions& options) {
  for (const Part& part : parts) {
    if (part.type == PartType::kRegexp) {
      return fail("regular expression groups are not supported in URL patterns: (" + part.value + ")");
    }
  }
  return ComponentMatcher(std::move(parts), options);
}

ComponentMatcher::ComponentMatcher(std::vector<Part> parts, const PatternOptions& options)
    : parts_(std::move(parts)), options_(options) {
  for (const Part& part : parts_) {
    group_of_part_.push_back(group_names_.size());
    if (part.type != PartType::kFixedText) group_names_.push_back(part.name);
  }
  fixed_tail_after_.assign(parts_.size(), kNoFixedTail);
  std::size_t tail = 0;
  for (std::size_t i = parts_.size(); i-- > 0;) {
    fixed_tail_after_[i] = tail;
    const Part& part = parts_[i];
    if (tail == kNoFixedTail || part.type != PartType::kFixedText || part.modifier != Modifier::kNone) {
      tail = kNoFixedTail;
    } else {
      tail += part.value.size();
    }
  }
  // The two common shapes need no backtracking: "*" alone, and plain text.
  if (parts_.size() == 1 && parts_[0].type == PartType::kFullWildcard &&
      parts_[0].modifier == Modifier::kNone && parts_[0].prefix.empty() && parts_[0].suffix.empty()) {
    shape_ = Shape::kAnything;
  } else if (parts_.empty() || (parts_.size() == 1 && parts_[0].type == PartType::kFixedText &&
                                parts_[0].modifier == Modifier::kNone)) {
    shape_ = Shape::kExactText;
  }
}

bool ComponentMatcher::matches(std::string_view text) const {
  switch (shape_) {
    case Shape::kAnything:
      for (char c : text) {
        if (is_line_terminator(c)) return false;
      }
      return true;
    case Shape::kExactText:
      return parts_.empty() ? text.empty()
                            : text.size() == parts_[0].value.size() && literal_at(text, 0, parts_[0].value);
    case Shape::kGeneral:
      break;
  }
  Run run{text, nullptr, parts_.size()};
  return match_from(0, 0, run);
}

std::size_t ComponentMatcher::count_steps(std::string_view text) const {
  Run run{text, nullptr, parts_.size()};
  match_from(0, 0, run);
  return run.steps;
}

bool ComponentMatcher::match(std::string_view text,
                             std::vector<std::optional<std::string_view>>& groups) const {
  std::vector<Capture> captures(group_names_.size());
  Run run{text, captures.data(), parts_.size()};
  if (!match_from(0, 0, run)) return false;
  groups.assign(captures.size(), std::nullopt);
  for (std::size_t i = 0; i < captures.size(); ++i) {
    if (captures[i].set) groups[i] = text.substr(captures[i].begin, captures[i].end - captures[i].begin);
  }
  return true;
}

bool ComponentMatcher::literal_at(std::string_view text, std::size_t pos, std::string_view literal) const {
  if (pos > text.size() || text.size() - pos < literal.size()) return false;
  if (!options_.ignore_case) return text.compare(pos, literal.size(), literal) == 0;
  for (std::size_t i = 0; i < literal.size(); ++i) {
    if (to_lower(text[pos + i]) != to_lower(literal[i])) return false;
  }
  return true;
}

bool ComponentMatcher::match_from(std::size_t part_index, std::size_t pos, Run& run) const {
  if (part_index == parts_.size()) return pos == run.text.size();
  if (run.known_to_fail(Run::Kind::kFromPart, part_index, pos)) return false;
  const Part& part = parts_[part_index];
  const auto next = [&](std::size_t end) { return match_from(part_index + 1, end, run); };
  const bool matched = part.type == PartType::kFixedText ? match_fixed(part, pos, run, next)
                                                         : match_group(part, part_index, pos, run, next);
  return run.remember(Run::Kind::kFromPart, part_index, pos, matched);
}

// "text", "(?:text)?", "(?:text)*" and "(?:text)+", all greedy.
template <class Continue>
bool ComponentMatcher::match_fixed(const Part& part, std::size_t pos, Run& run, Continue&& next) const {
  const std::string_view text = part.value;
  switch (part.modifier) {
    case Modifier::kNone:
      return literal_at(run.text, pos, text) && next(pos + text.size());
    case Modifier::kOptional:
      return (literal_at(run.text, pos, text) && next(pos + text.size())) || next(pos);
    case Modifier::kZeroOrMore:
    case Modifier::kOneOrMore: {
      std::size_t count = 0;
      while (literal_at(run.text, pos + count * text.size(), text)) ++count;
      const std::size_t min = part.modifier == Modifier::kOneOrMore ? 1 : 0;
      for (std::size_t n = count + 1; n-- > min;) {
        if (next(pos + n * text.size())) return true;
      }
      return false;
    }
  }
  return false;
}

bool ComponentMatcher::body_can_span(const Part& part, std::string_view text, std::size_t begin,
                                     std::size_t end) const {
  if (part.type == PartType::kSegmentWildcard) {
    if (end == begin) return false;
    return options_.delimiter == '\0' ||
           text.substr(begin, end - begin).find(options_.delimiter) == text.npos;
  }
  for (std::size_t i = begin; i < end; ++i) {
    if (is_line_terminator(text[i])) return false;
  }
  return true;
}

// The ends a single group body can reach from `pos`, in the regexp's order: a segment wildcard
// "[^d]+?" is lazy (shortest first), a full wildcard ".*" greedy (longest first). With `only_end`
// set, that is the one end worth trying.
template <class Continue>
bool ComponentMatcher::for_each_body_end(const Part& part, std::size_t pos, const Run& run, Continue&& next,
                                         std::size_t only_end) const {
  const std::string_view text = run.text;
  if (only_end != kNoFixedTail) {
    return only_end >= pos && only_end <= text.size() && body_can_span(part, text, pos, only_end) &&
           next(only_end);
  }
  if (part.type == PartType::kSegmentWildcard) {
    for (std::size_t end = pos + 1; end <= text.size(); ++end) {
      if (options_.delimiter != '\0' && text[end - 1] == options_.delimiter) return false;
      if (next(end)) return true;
    }
    return false;
  }
  std::size_t limit = pos;
  while (limit < text.size() && !is_line_terminator(text[limit])) ++limit;
  for (std::size_t end = limit + 1; end-- > pos;) {
    if (next(end)) return true;
  }
  return false;
}

// The ends of "(?:body)*" or "(?:body)+" without prefix or suffix. The repetition is greedy, so
// its distinct ends come longest first; walking them directly gives the regexp's first match
// without trying the same end through every way of cutting it into iterations.
template <class Continue>
bool ComponentMatcher::for_each_repeated_body_end(const Part& part, std::size_t pos, const Run& run,
                                                  Continue&& next) const {
  const std::string_view text = run.text;
  std::size_t limit = pos;
  if (part.type == PartType::kSegmentWildcard) {
    while (limit < text.size() && (options_.delimiter == '\0' || text[limit] != options_.delimiter)) ++limit;
  } else {
    while (limit < text.size() && !is_line_terminator(text[limit])) ++limit;
  }
  // A "+" of segment wildcards needs one character; a full wildcard's first round may be empty.
  const std::size_t shortest =
      pos + (part.modifier == Modifier::kOneOrMore && part.type == PartType::kSegmentWildcard ? 1 : 0);
  for (std::size_t end = limit + 1; end-- > shortest;) {
    if (next(end)) return true;
  }
  return false;
}

// "prefix((?:body)(?:suffix prefix(?:body))*)suffix": the first body, then greedily more rounds
// each led by the suffix and prefix, then the closing suffix.
// Whether more rounds from a round's end lead to a match depends only on that end (the group's
// capture starts where it started), so failed ends are remembered like failed parts.
template <class Continue>
bool ComponentMatcher::match_repetitions(const Part& part, std::size_t part_index, std::size_t pos, Run& run,
                                         Continue&& next) const {
  const auto more = [&](auto& self, std::size_t end) -> bool {
    if (run.known_to_fail(Run::Kind::kMoreRounds, part_index, end)) return false;
    const std::size_t separator = part.suffix.size() + part.prefix.size();
    if (literal_at(run.text, end, part.suffix) &&
        literal_at(run.text, end + part.suffix.size(), part.prefix)) {
      const bool matched = for_each_body_end(part, end + separator, run,
                                             [&](std::size_t body_end) { return self(self, body_end); });
      if (matched) return true;
    }
    const bool matched = literal_at(run.text, end, part.suffix) && next(end, end + part.suffix.size());
    return run.remember(Run::Kind::kMoreRounds, part_index, end, matched);
  };
  return for_each_body_end(part, pos, run, [&](std::size_t body_end) { return more(more, body_end); });
}

template <class Continue>
bool ComponentMatcher::match_group(const Part& part, std::size_t part_index, std::size_t pos, Run& run,
                                   Continue&& next) const {
  const std::size_t group = group_of_part_[part_index];
  const bool optional = part.modifier == Modifier::kOptional || part.modifier == Modifier::kZeroOrMore;
  const bool repeated = part.modifier == Modifier::kZeroOrMore || part.modifier == Modifier::kOneOrMore;
  // Where the body has to end when only plain text follows the group.
  const std::size_t tail = fixed_tail_after_[part_index];
  const std::size_t forced_end = tail == kNoFixedTail || tail + part.suffix.size() > run.text.size()
                                     ? kNoFixedTail
                                     : run.text.size() - tail - part.suffix.size();

  if (part.prefix.empty() && part.suffix.empty()) {
    if (repeated) {
      // "((?:body)*)" and "((?:body)+)": the group holds every round.
      return for_each_repeated_body_end(part, pos, run, [&](std::size_t end) {
        run.capture(group, pos, end);
        return next(end);
      });
    }
    // "(body)" and "(body)?". A "?" round that matches nothing is refused, as in a regexp, so an
    // empty optional group is left unset rather than empty.
    const bool matched = for_each_body_end(
        part, pos, run,
        [&](std::size_t end) {
          if (optional && end == pos) return false;
          run.capture(group, pos, end);
          return next(end);
        },
        forced_end);
    if (matched || !optional) return matched;
    run.clear(group);
    return next(pos);
  }

  if (literal_at(run.text, pos, part.prefix)) {
    const std::size_t body_start = pos + part.prefix.size();
    bool matched;
    if (repeated) {
      // "(?:prefix((?:body)(?:suffix prefix(?:body))*)suffix)" with "?" for zero or more.
      matched = match_repetitions(part, part_index, body_start, run, [&](std::size_t body_end, std::size_t end) {
        run.capture(group, body_start, body_end);
        return next(end);
      });
    } else {
      // "(?:prefix(body)suffix)" with "?" for optional.
      matched = for_each_body_end(
          part, body_start, run,
          [&](std::size_t body_end) {
            if (!literal_at(run.text, body_end, part.suffix)) return false;
            run.capture(group, body_start, body_end);
            return next(body_end + part.suffix.size());
          },
          forced_end);
    }
    if (matched) return true;
  }
  if (!optional) return false;
  run.clear(group);
  return next(pos);
}

}  // namespace brenvo::web::url_pattern
