#pragma once

// The automaton a component's part list stands for. The URL Pattern Standard turns a part list
// into a regular expression ("^...$" with lazy segment wildcards "[^/]+?", greedy full wildcards
// ".*", groups and modifiers); all of it is regular, so it compiles here to a small instruction
// list that the matcher simulates over the text in one pass (matcher.h).
//
// Where the expression offers a choice, a split names the way a backtracking engine tries first,
// so a simulation that keeps its threads in that order finds the expression's first match and
// its groups. Every loop reads at least one character per round: where the expression repeats
// something that can match nothing (".*" under "*", "+" or "?"), the instructions stand for what
// the expression matches once an empty round is refused, as a regular expression refuses one.
// Pure function; the result is immutable.

#include <cstdint>
#include <vector>

#include "web/url_pattern/parser.h"

namespace brenvo::web::url_pattern {

enum class Op : std::uint8_t {
  kChar,            // reads the character `c`
  kCharFolded,      // reads `c` in either ASCII case (`c` is lower case)
  kAny,             // reads any character ("[^]", a segment wildcard without a delimiter)
  kAnyInLine,       // reads a character other than a line terminator (".")
  kAnyButC,         // reads a character other than `c` ("[^/]")
  kSplit,           // goes on at `next` and, should that fail, at `other`
  kJump,            // goes on at `next`
  kSave,            // records the position in capture slot `slot`, then goes on with the next
  kMatch,           // the whole text matched, if this is its end
};

struct Instruction {
  Op op = Op::kMatch;
  char c = '\0';
  std::uint32_t next = 0;  // kSplit, kJump; the instruction after a read or a save is the next one
  std::uint32_t other = 0;  // kSplit
  std::uint32_t slot = 0;   // kSave
};

struct Automaton {
  std::vector<Instruction> program;  // starts at 0; ends with kMatch
  std::size_t slot_count = 0;        // two per group, its begin and end
};

// Group i of the part list (fixed text is no group) captures slots 2i and 2i + 1.
Automaton compile_automaton(const std::vector<Part>& parts, const PatternOptions& options);

// Whether an instruction that reads takes `ch`.
inline bool reads(const Instruction& instruction, char ch) {
  switch (instruction.op) {
    case Op::kChar:
      return ch == instruction.c;
    case Op::kCharFolded:
      return (ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch | 0x20) : ch) == instruction.c;
    case Op::kAny:
      return true;
    case Op::kAnyInLine:
      return ch != '\n' && ch != '\r';
    case Op::kAnyButC:
      return ch != instruction.c;
    default:
      return false;
  }
}

}  // namespace brenvo::web::url_pattern
