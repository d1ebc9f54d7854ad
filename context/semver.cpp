/*
 * Parses a version text by taking parts off from the right: build metadata after the first "+",
 * then a pre-release after the first "-" of what remains, then exactly three dot-separated
 * numbers. Each part has its own checker, and the first failure is returned with a message naming
 * that part. to_string writes the fields back in the same layout.
 */
#include "context/semver.h"

#include <algorithm>
#include <limits>

namespace brenvo::context {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_identifier_char(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

bool all_digits(std::string_view text) { return std::all_of(text.begin(), text.end(), is_digit); }

Result<std::uint64_t> parse_number(std::string_view text, std::string_view what) {
  if (text.empty()) return fail("empty " + std::string(what) + " version");
  if (!all_digits(text)) return fail("invalid character in " + std::string(what) + " version");
  // A single "0" is allowed, but "01" is refused.
  if (text.size() > 1 && text[0] == '0') return fail("leading zero in " + std::string(what) + " version");
  std::uint64_t value = 0;
  for (char c : text) {
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // This refuses before multiplying, because value * 10 + digit fits only while value <= (max -
    // digit) / 10. For example, "18446744073709551615" passes, while "18446744073709551616" fails
    // at its last digit.
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
      return fail(std::string(what) + " version too large");
    value = value * 10 + digit;
  }
  return value;
}

// Splits a dot-separated list of identifiers; `numeric_rule` rejects leading zeros in numeric
// identifiers (pre-release), build metadata allows them.
Result<std::vector<std::string>> parse_identifiers(std::string_view text, std::string_view what,
                                                   bool numeric_rule) {
  std::vector<std::string> identifiers;
  while (true) {
    const std::size_t dot = text.find('.');
    const std::string_view identifier = text.substr(0, dot);
    // An empty text, a leading or trailing dot, or ".." all reach this check. So "1.0.0-" and
    // "1.0.0-a..b" fail here.
    if (identifier.empty()) return fail("empty identifier in " + std::string(what));
    if (!std::all_of(identifier.begin(), identifier.end(), is_identifier_char))
      return fail("invalid character in " + std::string(what));
    // Only identifiers made entirely of digits count as numeric. So "0a" passes, and "01" fails in
    // a pre-release but passes in build metadata.
    if (numeric_rule && identifier.size() > 1 && identifier[0] == '0' && all_digits(identifier))
      return fail("leading zero in " + std::string(what));
    identifiers.emplace_back(identifier);
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  return identifiers;
}

}  // namespace

Result<SemanticVersion> SemanticVersion::parse(std::string_view text) {
  if (text.empty()) return fail("empty version");
  SemanticVersion version;

  std::string_view core = text;
  // The "+" is found first, so a "-" inside build metadata, as in "1.0.0+a-b", stays part of the
  // metadata.
  const std::size_t plus = text.find('+');
  if (plus != std::string_view::npos) {
    BRENVO_TRY(version.build, parse_identifiers(text.substr(plus + 1), "build metadata", false));
    core = text.substr(0, plus);
  }
  // Only the first "-" of the core starts the pre-release. Later ones belong to it, so "1.0.0-a-b"
  // has the single identifier "a-b".
  const std::size_t minus = core.find('-');
  if (minus != std::string_view::npos) {
    BRENVO_TRY(version.pre_release, parse_identifiers(core.substr(minus + 1), "pre-release", true));
    core = core.substr(0, minus);
  }

  const std::size_t first_dot = core.find('.');
  const std::size_t second_dot =
      first_dot == std::string_view::npos ? std::string_view::npos : core.find('.', first_dot + 1);
  if (second_dot == std::string_view::npos || core.find('.', second_dot + 1) != std::string_view::npos)
    return fail("expected major.minor.patch");
  BRENVO_TRY(version.major, parse_number(core.substr(0, first_dot), "major"));
  // The minor part is the text strictly between the two dots, so "1..3" fails as "empty minor
  // version".
  BRENVO_TRY(version.minor, parse_number(core.substr(first_dot + 1, second_dot - first_dot - 1), "minor"));
  BRENVO_TRY(version.patch, parse_number(core.substr(second_dot + 1), "patch"));
  return version;
}

std::string SemanticVersion::to_string() const {
  std::string text = std::to_string(major) + '.' + std::to_string(minor) + '.' + std::to_string(patch);
  auto append_list = [&text](char lead, const std::vector<std::string>& identifiers) {
    for (std::size_t i = 0; i < identifiers.size(); ++i) {
      // The first identifier gets the lead sign and later ones get a dot, so an empty list appends
      // nothing.
      text += i == 0 ? lead : '.';
      text += identifiers[i];
    }
  };
  append_list('-', pre_release);
  append_list('+', build);
  return text;
}

}  // namespace brenvo::context
