// URL pattern matching in bounded work: runs of wildcards and groups against long texts that
// almost match, counted in matching steps rather than timed, and the match they report, checked
// against the regular expression the pattern stands for.

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "web/url_pattern/url_pattern.h"
#include "web/url_pattern/canonicalize.h"
#include "web/url_pattern/component.h"
#include "web/url_pattern/matcher.h"

namespace brenvo::web {
namespace {

using url_pattern::compile_component;

std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// ":p0:p1...", named segment groups one after another.
std::string named_groups(std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += ":p" + std::to_string(i);
  return out;
}

url_pattern::ComponentMatcher matcher_for(const std::string& pattern,
                                          const url_pattern::PatternOptions& options = url_pattern::kPathnameOptions) {
  auto component = compile_component(pattern, url_pattern::canonicalize_pathname, options);
  EXPECT_TRUE(component.ok()) << pattern;
  return std::move(component->matcher);
}

// The regular expression the URL Pattern Standard generates from a part list.
std::string regexp_of(const std::vector<url_pattern::Part>& parts, const url_pattern::PatternOptions& options) {
  using url_pattern::Modifier;
  using url_pattern::PartType;
  const auto escape = [](std::string_view text) {
    std::string out;
    for (char c : text) {
      if (std::string_view(".+*?^${}()[]|/\\").find(c) != std::string_view::npos) out += '\\';
      out += c;
    }
    return out;
  };
  const auto modifier = [](Modifier m) -> std::string {
    return m == Modifier::kOptional ? "?" : m == Modifier::kZeroOrMore ? "*" : m == Modifier::kOneOrMore ? "+" : "";
  };
  std::string out = "^";
  for (const auto& part : parts) {
    const bool repeated = part.modifier == Modifier::kZeroOrMore || part.modifier == Modifier::kOneOrMore;
    if (part.type == PartType::kFixedText) {
      out += part.modifier == Modifier::kNone ? escape(part.value)
                                              : "(?:" + escape(part.value) + ")" + modifier(part.modifier);
      continue;
    }
    const std::string body = part.type == PartType::kSegmentWildcard ? url_pattern::segment_wildcard_regexp(options)
                             : part.type == PartType::kFullWildcard  ? ".*"
                                                                     : part.value;
    const std::string prefix = escape(part.prefix), suffix = escape(part.suffix);
    if (prefix.empty() && suffix.empty()) {
      // ECMAScript refuses an empty round of "?", so "(.*)?" matches what "(.+)?" does; std::regex
      // takes the empty round, so the test hands it the second form.
      const bool empty_round = part.type == PartType::kFullWildcard && part.modifier == Modifier::kOptional;
      out += repeated      ? "((?:" + body + ")" + modifier(part.modifier) + ")"
             : empty_round ? "(.+)?"
                           : "(" + body + ")" + modifier(part.modifier);
    } else if (!repeated) {
      out += "(?:" + prefix + "(" + body + ")" + suffix + ")" + modifier(part.modifier);
    } else {
      out += "(?:" + prefix + "((?:" + body + ")(?:" + suffix + prefix + "(?:" + body + "))*)" + suffix + ")";
      if (part.modifier == Modifier::kZeroOrMore) out += "?";
    }
  }
  return out + "$";
}

// Whether the matcher's answer and groups are the regular expression's (run by std::regex, a
// backtracking ECMAScript engine); "" when they are, else what differs.
std::string compare_with_regexp(const std::string& pattern, const std::string& text,
                                const url_pattern::PatternOptions& options) {
  auto parts = url_pattern::parse_pattern_string(pattern, options, url_pattern::canonicalize_pathname);
  if (!parts) return "";  // not a pattern: nothing to compare
  auto matcher = url_pattern::ComponentMatcher::create(*parts, options);
  if (!matcher) return "";
  const std::string regexp = regexp_of(*parts, options);
  const auto flags = options.ignore_case ? std::regex::ECMAScript | std::regex::icase : std::regex::ECMAScript;
  std::smatch expected;
  const bool expected_match = std::regex_match(text, expected, std::regex(regexp, flags));
  std::vector<std::optional<std::string_view>> groups;
  const bool matched = matcher->match(text, groups);
  const std::string where = pattern + " (" + regexp + ") on \"" + text + "\": ";
  if (matched != expected_match) return where + (matched ? "matched" : "did not match");
  if (matcher->matches(text) != matched) return where + "matches() and match() disagree";
  if (!matched) return "";
  if (groups.size() + 1 != expected.size()) return where + "group count";
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const bool same = groups[i].has_value() == expected[i + 1].matched &&
                      std::string(groups[i].value_or("")) == expected[i + 1].str();
    if (!same) {
      return where + "group " + std::to_string(i) + " is \"" + std::string(groups[i].value_or("(unset)")) +
             "\", expected \"" + (expected[i + 1].matched ? expected[i + 1].str() : "(unset)") + "\"";
    }
  }
  return "";
}

// Each case fails to match, and plain backtracking tries every way to share the text among the
// wildcards (C(60, 12) ways for the first); the matcher takes a number of steps linear in the
// text's length, a few for each character of the pattern at each position.
TEST(UrlPatternBound, AdversarialPatternsStayWithinAStepBudget) {
  const struct {
    std::string pattern;
    std::string text;
  } cases[] = {
      {"/" + repeat("*a", 12) + "b", "/" + repeat("a", 60)},
      {"/" + repeat("*", 7) + "b", "/" + repeat("a", 40)},
      {"/" + repeat("*a", 7) + "b", "/" + repeat("a", 200)},
      {"/" + named_groups(7) + "{b}", "/" + repeat("a", 200)},  // lazy segment wildcards
      {"/" + repeat("*", 6) + "/:x/b", "/" + repeat("a/", 40)},
      {"{/*}+" + repeat("{a*}?", 5) + "b", repeat("/a", 60)},  // repeated groups
      {"/*+" + repeat("/*", 5) + "b", repeat("/a", 60)},
      {"/(.*)" + repeat("a(.*)", 9) + "b", "/" + repeat("a", 80)},
  };
  for (const auto& c : cases) {
    const auto matcher = matcher_for(c.pattern);
    const std::size_t budget = 16 * c.pattern.size() * (c.text.size() + 2);
    EXPECT_FALSE(matcher.matches(c.text)) << c.pattern;
    EXPECT_LE(matcher.count_steps(c.text), budget) << c.pattern;
    // One more character at the end gives a match, within the same budget.
    EXPECT_TRUE(matcher.matches(c.text + "b")) << c.pattern;
    EXPECT_LE(matcher.count_steps(c.text + "b"), budget) << c.pattern;
  }
}

// Texts of 100,000 characters and more against patterns whose matches used to take seconds to
// minutes (and recursion per round of a repeated group): the answer is right and doubling the
// text at most doubles the steps, every character read counted.
TEST(UrlPatternBound, LongTextsTakeStepsLinearInTheirLength) {
  const struct {
    std::string pattern;
    url_pattern::PatternOptions options;
    std::string head, piece, tail;
    bool matches;
  } cases[] = {
      {"/:seg+", url_pattern::kPathnameOptions, "", "/a", "", true},
      {"/:seg*", url_pattern::kPathnameOptions, "", "/a", "/", false},
      {"{/([^\\/]+?)}+", url_pattern::kPathnameOptions, "", "/a", "", true},
      {"/:a+/:b+", url_pattern::kPathnameOptions, "", "/a", "/", false},
      {"/*/*/z", url_pattern::kPathnameOptions, "", "/a", "", false},
      {"/*/*/*/z", url_pattern::kPathnameOptions, "", "/a", "/z", true},
      {"/p{/*}+/z", url_pattern::kPathnameOptions, "/p", "/a", "", false},
      {"/" + repeat("*a", 12) + "b", url_pattern::kPathnameOptions, "/", "a", "", false},
      {repeat("/*", 12) + "/z", url_pattern::kPathnameOptions, "", "/a", "", false},
      {named_groups(6) + ".example.com", url_pattern::kHostnameOptions, "", "a", ".example.org", false},
  };
  for (const auto& c : cases) {
    const auto matcher = matcher_for(c.pattern, c.options);
    const auto text = [&](std::size_t length) { return c.head + repeat(c.piece, length / c.piece.size()) + c.tail; };
    const std::string single = text(100000);
    const std::string twice = text(200000);
    EXPECT_EQ(matcher.matches(single), c.matches) << c.pattern;
    EXPECT_EQ(matcher.matches(twice), c.matches) << c.pattern;
    const std::size_t steps = matcher.count_steps(single);
    EXPECT_GE(steps, single.size()) << c.pattern;  // every character is read
    EXPECT_LE(matcher.count_steps(twice), 2 * steps + 10000) << c.pattern;
  }
}

// A repeated group with a prefix takes a round for each segment; a path of 150,000 characters
// (75,000 rounds) is matched and its groups reported.
TEST(UrlPatternBound, RepeatedGroupsMatchLongPaths) {
  const std::string segments = repeat("/a", 75000);
  const auto url = parse_url("https://example.com/p" + segments);
  const auto url_with_trailing_slash = parse_url("https://example.com/p" + segments + "/");
  ASSERT_TRUE(url.ok() && url_with_trailing_slash.ok());
  const struct {
    const char* pattern;
    const char* group;
    std::string value;
    bool matches_trailing_slash;
  } cases[] = {
      {"https://example.com/p/:seg+", "seg", segments.substr(1), false},
      {"https://example.com/p/:seg*", "seg", segments.substr(1), false},
      {"https://example.com/p{/([^\\/]+?)}+", "0", segments.substr(1), false},
      {"https://example.com/p/:a+/:b+", "b", "a", false},
      {"https://example.com/p{/*}+", "0", segments.substr(1), true},
  };
  for (const auto& c : cases) {
    auto pattern = UrlPattern::compile(c.pattern);
    ASSERT_TRUE(pattern.ok()) << c.pattern;
    EXPECT_TRUE(pattern->test(*url)) << c.pattern;
    const auto result = pattern->exec(*url);
    ASSERT_TRUE(result.has_value()) << c.pattern;
    EXPECT_EQ(result->pathname.groups.at(c.group), c.value) << c.pattern;
    EXPECT_EQ(pattern->test(*url_with_trailing_slash), c.matches_trailing_slash) << c.pattern;
  }
}

// The web engine loads no URL longer than 2 MiB, so no pattern matches one.
TEST(UrlPatternBound, UrlsLongerThanTheEnginesLimitMatchNothing) {
  const UrlPattern pattern = std::move(*UrlPattern::compile("https://example.com/*"));
  const std::string head = "https://example.com/";
  const auto longest = parse_url(head + std::string(url_pattern::kMaxMatchedTextBytes - head.size(), 'a'));
  const auto too_long = parse_url(head + std::string(url_pattern::kMaxMatchedTextBytes - head.size() + 1, 'a'));
  ASSERT_TRUE(longest.ok() && too_long.ok());
  EXPECT_TRUE(pattern.test(*longest));
  EXPECT_TRUE(pattern.exec(*longest).has_value());
  EXPECT_FALSE(pattern.test(*too_long));
  EXPECT_FALSE(pattern.exec(*too_long).has_value());

  const auto matcher = matcher_for("/*");
  EXPECT_TRUE(matcher.matches("/" + std::string(url_pattern::kMaxMatchedTextBytes - 1, 'a')));
  EXPECT_FALSE(matcher.matches("/" + std::string(url_pattern::kMaxMatchedTextBytes, 'a')));
}

// The groups the matcher reports are the regular expression's first match, checked against
// std::regex on the expression the pattern stands for.
TEST(UrlPatternBound, GroupsAreTheRegularExpressionsFirstMatch) {
  const struct {
    std::string pattern;
    std::string path;
  } cases[] = {
      // Only the shortest first wildcard leaves six "a" before the "b"; every longer one fails
      // after trying the ways to share the rest among the other wildcards.
      {"/" + repeat("*a", 6) + "b*c", "/" + repeat("a", 6) + "b" + repeat("a", 25) + "c"},
      {"/:p0-" + repeat("*a", 5) + "b*c", "/x-" + repeat("a", 5) + "b" + repeat("a", 25) + "c"},
      {"{/*}+" + repeat("{a*}?", 4) + "b/*c", repeat("/a", 3) + "b/" + repeat("/a", 10) + "c"},
      {"/:a+/:b+", "/x/y/z"},
      {"/:a*/:b?/:c", "/x/y/z"},
      {"/(.*)?/:b", "//b"},  // an empty "?" round is refused: the group stays unset
      {"/*?b", "/b"},
      {"/*+b", "/ab"},
      {"{-*-}*:x", "-a--b-c"},
      {"/:a{-:b}?", "/x-y-z"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(compare_with_regexp(c.pattern, c.path, url_pattern::kPathnameOptions), "");
  }
}

// Patterns and texts drawn from the pieces the Standard's parts are made of, each match
// compared with the regular expression's. The seed is fixed, so a failure repeats.
TEST(UrlPatternBound, GeneratedPatternsAgreeWithTheRegularExpression) {
  const std::vector<std::string> pieces = {
      "a",     "b",      "/",       "-",       "*",       ":n",      "(.*)",    "{a}?",   "{ab}*",
      "{/}+",  "{/:n}?", "{/:n}+",  "{/:n}*",  "{/*}+",   "{/*}*",   "{/*}?",   "{-:n-}+", "{a*b}?",
      "{a:nb}*", "/:n+", "/:n*",    "/:n?",    "/*?",     "/*+",     ":n?",     ":n*",     ":n+",
      "*?",    "*+",     "{-*}+",   "{:n-}*",  "{a(.*)}?"};
  const std::string letters = "ab/-";
  std::mt19937 random(20261216);
  const auto below = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
  std::size_t differences = 0;
  for (int round = 0; round < 3000 && differences < 10; ++round) {
    std::string pattern;
    int names = 0;
    for (std::size_t i = 0, count = 1 + below(5); i < count; ++i) {
      std::string piece = pieces[below(pieces.size())];
      if (const auto at = piece.find(":n"); at != std::string::npos) piece.insert(at + 2, std::to_string(names++));
      pattern += piece;
    }
    url_pattern::PatternOptions options = url_pattern::kPathnameOptions;
    options.ignore_case = round % 7 == 0;
    for (int t = 0; t < 8; ++t) {
      std::string text;
      for (std::size_t i = 0, length = below(12); i < length; ++i) text += letters[below(letters.size())];
      if (options.ignore_case && !text.empty()) text[0] = static_cast<char>(text[0] == 'a' ? 'A' : text[0]);
      const std::string difference = compare_with_regexp(pattern, text, options);
      if (!difference.empty()) ++differences;
      EXPECT_EQ(difference, "");
    }
  }
}

}  // namespace
}  // namespace brenvo::web
