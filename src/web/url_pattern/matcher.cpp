#include "web/url_pattern/matcher.h"

#include <algorithm>
#include <array>
#include <utility>

namespace brenvo::web::url_pattern {
namespace {

constexpr std::uint32_t kUnset = static_cast<std::uint32_t>(-1);

constexpr char to_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c; }

// "." does not match line terminators; component strings of parsed URLs hold none, but the
// matcher keeps the rule for text from elsewhere.
constexpr bool is_line_terminator(char c) { return c == '\n' || c == '\r'; }

// A simulation's working memory in one block: on the stack when it is small, as it is for the
// patterns people write, otherwise one allocation.
class Workspace {
 public:
  explicit Workspace(std::size_t words) {
    if (words > inline_.size()) heap_.resize(words);
  }
  std::uint32_t* data() { return heap_.empty() ? inline_.data() : heap_.data(); }

 private:
  std::array<std::uint32_t, 2048> inline_;  // left uninitialised: the simulation sets what it reads
  std::vector<std::uint32_t> heap_;
};

// One pass of an automaton over a text, in the manner of a Pike VM. The threads for a position
// sit in a list, at most one per instruction, in the order a backtracking engine would reach
// them; a thread that arrives at an instruction already on the list came by a path the engine
// would try later, and as what follows depends only on the instruction and the position, it is
// dropped. The first thread to reach kMatch at the end of the text is the engine's first match.
//
// Following splits, jumps and saves is a loop over an explicit stack whose depth the automaton's
// size bounds, so no input makes anything recurse.
class Simulation {
 public:
  // With `captures`, threads carry the automaton's capture slots and a match writes them there.
  Simulation(const Automaton& automaton, std::uint32_t* captures)
      : program_(automaton.program),
        size_(static_cast<std::uint32_t>(program_.size())),
        slots_(captures != nullptr ? static_cast<std::uint32_t>(automaton.slot_count) : 0),
        result_(captures),
        memory_(words_needed()) {
    std::uint32_t* block = memory_.data();
    const auto take = [&](std::size_t words) { return std::exchange(block, block + words); };
    marks_ = take(size_);
    current_ = {take(size_), take(std::size_t{size_} * slots_), 0};
    next_ = {take(size_), take(std::size_t{size_} * slots_), 0};
    stack_ = take(stack_words());
    work_ = take(slots_);
  }

  bool run(std::string_view text);
  std::size_t steps() const { return steps_; }

 private:
  struct ThreadList {
    std::uint32_t* instructions;
    std::uint32_t* captures;  // `slots_` for each thread
    std::uint32_t size;
  };
  // A stack entry is an instruction to visit, or with this bit set a capture slot to put back.
  static constexpr std::uint32_t kRestore = 0x80000000U;

  // Each instruction visited once per position pushes at most two entries.
  std::size_t stack_words() const { return 2 * (2 * std::size_t{size_} + 1); }
  std::size_t words_needed() const {
    return size_ + 2 * (size_ + std::size_t{size_} * slots_) + stack_words() + slots_;
  }
  void add_thread(ThreadList& list, std::uint32_t start, std::uint32_t pos);

  const std::vector<Instruction>& program_;
  std::uint32_t size_;
  std::uint32_t slots_;
  std::uint32_t* result_;
  Workspace memory_;
  std::uint32_t* marks_ = nullptr;  // per instruction, the generation of the list it is on
  ThreadList current_{}, next_{};
  std::uint32_t* stack_ = nullptr;
  std::uint32_t* work_ = nullptr;  // the captures of the thread being followed
  std::uint32_t generation_ = 0;
  std::size_t steps_ = 0;
};

// Puts on `list` the threads `start` leads to without reading, for the text position `pos`.
void Simulation::add_thread(ThreadList& list, std::uint32_t start, std::uint32_t pos) {
  std::size_t depth = 0;
  const auto push = [&](std::uint32_t first, std::uint32_t second) {
    stack_[depth++] = first;
    stack_[depth++] = second;
  };
  push(start, 0);
  while (depth != 0) {
    const std::uint32_t second = stack_[--depth];
    const std::uint32_t first = stack_[--depth];
    if ((first & kRestore) != 0) {
      work_[first & ~kRestore] = second;
      continue;
    }
    ++steps_;
    if (marks_[first] == generation_) continue;
    marks_[first] = generation_;
    const Instruction& instruction = program_[first];
    switch (instruction.op) {
      case Op::kJump:
        push(instruction.next, 0);
        break;
      case Op::kSplit:
        push(instruction.other, 0);  // tried after everything the preferred way leads to
        push(instruction.next, 0);
        break;
      case Op::kSave:
        if (slots_ != 0) {
          push(instruction.slot | kRestore, work_[instruction.slot]);
          work_[instruction.slot] = pos;
        }
        push(first + 1, 0);
        break;
      default:
        list.instructions[list.size] = first;
        std::copy_n(work_, slots_, list.captures + std::size_t{list.size} * slots_);
        ++list.size;
        break;
    }
  }
}

bool Simulation::run(std::string_view text) {
  const auto length = static_cast<std::uint32_t>(text.size());
  std::fill_n(marks_, size_, 0);
  std::fill_n(work_, slots_, kUnset);
  generation_ = 1;
  add_thread(current_, 0, 0);
  for (std::uint32_t pos = 0; current_.size != 0; ++pos) {
    // The list for pos + 1 is generation pos + 2.
    ++generation_;
    next_.size = 0;
    for (std::uint32_t i = 0; i < current_.size; ++i) {
      const Instruction& instruction = program_[current_.instructions[i]];
      ++steps_;
      const std::uint32_t* captures = current_.captures + std::size_t{i} * slots_;
      if (instruction.op == Op::kMatch) {
        if (pos != length) continue;  // "$" fails before the end
        std::copy_n(captures, slots_, result_);
        return true;
      }
      if (pos == length || !reads(instruction, text[pos])) continue;
      std::copy_n(captures, slots_, work_);
      add_thread(next_, current_.instructions[i] + 1, pos + 1);
    }
    if (pos == length) return false;
    std::swap(current_, next_);
  }
  return false;
}

}  // namespace

Result<ComponentMatcher> ComponentMatcher::create(std::vector<Part> parts, const PatternOptions& options) {
  for (const Part& part : parts) {
    if (part.type == PartType::kRegexp) {
      return fail("regular expression groups are not supported in URL patterns: (" + part.value + ")");
    }
  }
  return ComponentMatcher(parts, options);
}

namespace {

// Whether the parts are plain text, a "*" with no modifier, and plain text, any of the texts
// absent; fills `head` and `tail` with the text around the "*" (its prefix and suffix included).
bool is_wildcard_between_texts(const std::vector<Part>& parts, std::string& head, std::string& tail) {
  const auto plain_text = [&](std::size_t i) {
    return i < parts.size() && parts[i].type == PartType::kFixedText && parts[i].modifier == Modifier::kNone;
  };
  std::size_t i = 0;
  if (plain_text(i)) head = parts[i++].value;
  if (i == parts.size() || parts[i].type != PartType::kFullWildcard || parts[i].modifier != Modifier::kNone) {
    return false;
  }
  head += parts[i].prefix;
  tail = parts[i++].suffix;
  if (plain_text(i)) tail += parts[i++].value;
  return i == parts.size();
}

}  // namespace

ComponentMatcher::ComponentMatcher(const std::vector<Part>& parts, const PatternOptions& options)
    : ignore_case_(options.ignore_case) {
  for (const Part& part : parts) {
    if (part.type != PartType::kFixedText) group_names_.push_back(part.name);
  }
  if (parts.empty() || (parts.size() == 1 && parts[0].type == PartType::kFixedText &&
                        parts[0].modifier == Modifier::kNone)) {
    shape_ = Shape::kExactText;
    if (!parts.empty()) head_ = parts[0].value;
  } else if (is_wildcard_between_texts(parts, head_, tail_)) {
    shape_ = Shape::kWildcardBetweenTexts;
  } else {
    shape_ = Shape::kAutomaton;
    head_.clear();
    tail_.clear();
    automaton_ = compile_automaton(parts, options);
  }
}

bool ComponentMatcher::literal_at(std::string_view text, std::size_t pos, std::string_view literal) const {
  if (pos > text.size() || text.size() - pos < literal.size()) return false;
  if (!ignore_case_) return text.compare(pos, literal.size(), literal) == 0;
  for (std::size_t i = 0; i < literal.size(); ++i) {
    if (to_lower(text[pos + i]) != to_lower(literal[i])) return false;
  }
  return true;
}

// "^head(.*)tail$": both ends are fixed, so the wildcard takes what lies between.
std::optional<std::string_view> ComponentMatcher::between_texts(std::string_view text) const {
  if (text.size() < head_.size() + tail_.size() || !literal_at(text, 0, head_) ||
      !literal_at(text, text.size() - tail_.size(), tail_)) {
    return std::nullopt;
  }
  const std::string_view middle = text.substr(head_.size(), text.size() - head_.size() - tail_.size());
  if (std::any_of(middle.begin(), middle.end(), is_line_terminator)) return std::nullopt;
  return middle;
}

bool ComponentMatcher::matches(std::string_view text) const {
  if (text.size() > kMaxMatchedTextBytes) return false;
  switch (shape_) {
    case Shape::kExactText:
      return text.size() == head_.size() && literal_at(text, 0, head_);
    case Shape::kWildcardBetweenTexts:
      return between_texts(text).has_value();
    case Shape::kAutomaton:
      break;
  }
  return Simulation(automaton_, nullptr).run(text);
}

std::size_t ComponentMatcher::count_steps(std::string_view text) const {
  if (text.size() > kMaxMatchedTextBytes) return 0;
  if (shape_ != Shape::kAutomaton) return text.size() + 1;  // a look at each character at most
  Simulation simulation(automaton_, nullptr);
  simulation.run(text);
  return simulation.steps();
}

bool ComponentMatcher::match(std::string_view text,
                             std::vector<std::optional<std::string_view>>& groups) const {
  if (text.size() > kMaxMatchedTextBytes) return false;
  switch (shape_) {
    case Shape::kExactText:
      if (!matches(text)) return false;
      groups.clear();
      return true;
    case Shape::kWildcardBetweenTexts: {
      const auto middle = between_texts(text);
      if (!middle) return false;
      groups.assign(1, middle);
      return true;
    }
    case Shape::kAutomaton:
      break;
  }
  std::vector<std::uint32_t> slots(automaton_.slot_count, kUnset);
  if (!Simulation(automaton_, slots.data()).run(text)) return false;
  groups.assign(group_names_.size(), std::nullopt);
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const std::uint32_t begin = slots[2 * i];
    const std::uint32_t end = slots[2 * i + 1];
    if (begin != kUnset && end != kUnset) groups[i] = text.substr(begin, end - begin);
  }
  return true;
}

}  // namespace brenvo::web::url_pattern
