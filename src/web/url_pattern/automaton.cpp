#include "web/url_pattern/automaton.h"

#include <string_view>

namespace brenvo::web::url_pattern {
namespace {

constexpr char to_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c; }

class AutomatonBuilder {
 public:
  explicit AutomatonBuilder(const PatternOptions& options) : options_(options) {}

  void add_part(const Part& part, std::uint32_t group);
  Automaton finish(std::size_t group_count) && {
    emit({Op::kMatch});
    return Automaton{std::move(program_), 2 * group_count};
  }

 private:
  std::uint32_t here() const { return static_cast<std::uint32_t>(program_.size()); }
  std::uint32_t emit(Instruction instruction) {
    program_.push_back(instruction);
    return here() - 1;
  }
  // A split whose second way is the instruction after what comes next; see `skip_to_here`.
  std::uint32_t emit_skip() { return emit({Op::kSplit}); }
  void skip_to_here(std::uint32_t split) {
    program_[split].next = split + 1;
    program_[split].other = here();
  }
  void save(std::uint32_t slot) { emit({Op::kSave, '\0', 0, 0, slot}); }

  void text(std::string_view literal) {
    for (char c : literal) {
      if (options_.ignore_case) {
        emit({Op::kCharFolded, to_lower(c)});
      } else {
        emit({Op::kChar, c});
      }
    }
  }
  Instruction body_character(PartType type) const {
    if (type == PartType::kFullWildcard) return {Op::kAnyInLine};
    return options_.delimiter == '\0' ? Instruction{Op::kAny} : Instruction{Op::kAnyButC, options_.delimiter};
  }
  // One character, then greedily more: "x+".
  void greedy_one_or_more(Instruction character) {
    const std::uint32_t start = emit(character);
    emit({Op::kSplit, '\0', start, here() + 1});
  }
  // "x*".
  void greedy_zero_or_more(Instruction character) {
    const std::uint32_t split = emit_skip();
    emit(character);
    emit({Op::kJump, '\0', split});
    skip_to_here(split);
  }
  // A group's body: "[^/]+?" (lazy: the shortest first) or ".*" (greedy); with `non_empty`, a
  // full wildcard takes at least one character.
  void body(PartType type, bool non_empty) {
    if (type == PartType::kFullWildcard) {
      if (non_empty) {
        greedy_one_or_more(body_character(type));
      } else {
        greedy_zero_or_more(body_character(type));
      }
      return;
    }
    const std::uint32_t start = emit(body_character(type));
    emit({Op::kSplit, '\0', here() + 1, start});
  }

  PatternOptions options_;
  std::vector<Instruction> program_;
};

void AutomatonBuilder::add_part(const Part& part, std::uint32_t group) {
  const std::uint32_t begin = 2 * group;
  const std::uint32_t end = begin + 1;
  const bool optional = part.modifier == Modifier::kOptional || part.modifier == Modifier::kZeroOrMore;
  const bool repeated = part.modifier == Modifier::kZeroOrMore || part.modifier == Modifier::kOneOrMore;

  if (part.type == PartType::kFixedText) {
    // "text", "(?:text)?", "(?:text)*" and "(?:text)+"; the text is never empty.
    const std::uint32_t start = here();
    const std::uint32_t skip = optional ? emit_skip() : 0;
    text(part.value);
    if (part.modifier == Modifier::kZeroOrMore) emit({Op::kJump, '\0', start});
    if (part.modifier == Modifier::kOneOrMore) emit({Op::kSplit, '\0', start, here() + 1});
    if (optional) skip_to_here(skip);
    return;
  }

  if (part.prefix.empty() && part.suffix.empty()) {
    if (repeated) {
      // "((?:[^/]+?)*)" ends where "([^/]*)" does, longest first ("+": "([^/]+)"), and
      // "((?:.*)*)" and "((?:.*)+)" where "(.*)" does; the group holds every round.
      save(begin);
      if (part.type == PartType::kSegmentWildcard && part.modifier == Modifier::kOneOrMore) {
        greedy_one_or_more(body_character(part.type));
      } else {
        greedy_zero_or_more(body_character(part.type));
      }
      save(end);
      return;
    }
    // "(body)" and "(body)?"; a "?" round must not be empty, so "(.*)?" is "(.+)?" and an empty
    // optional group stays unset.
    const std::uint32_t skip = optional ? emit_skip() : 0;
    save(begin);
    body(part.type, optional);
    save(end);
    if (optional) skip_to_here(skip);
    return;
  }

  // "(?:prefix(body)suffix)" and, repeated, "(?:prefix((?:body)(?:suffix prefix(?:body))*)suffix)",
  // either with "?" when it may be left out. Prefix or suffix is not empty, so no round is.
  const std::uint32_t skip = optional ? emit_skip() : 0;
  text(part.prefix);
  save(begin);
  body(part.type, false);
  if (repeated) {
    const std::uint32_t more = emit_skip();
    text(part.suffix);
    text(part.prefix);
    body(part.type, false);
    emit({Op::kJump, '\0', more});
    skip_to_here(more);
  }
  save(end);
  text(part.suffix);
  if (optional) skip_to_here(skip);
}

}  // namespace

Automaton compile_automaton(const std::vector<Part>& parts, const PatternOptions& options) {
  AutomatonBuilder builder(options);
  std::uint32_t group = 0;
  for (const Part& part : parts) {
    builder.add_part(part, group);
    if (part.type != PartType::kFixedText) ++group;
  }
  return std::move(builder).finish(group);
}

}  // namespace brenvo::web::url_pattern
