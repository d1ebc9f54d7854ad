// URL pattern matching in bounded work: runs of wildcards and groups against long texts that
// almost match, counted in matching steps rather than timed, and the match they report.

#include <gtest/gtest.h>

#include <optional>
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
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// ":p0:p1...", named segment groups one after another.
std::string named_groups(std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += ":p" + std::to_string(i);
  return out;
}

url_pattern::ComponentMatcher pathname_matcher(const std::string& pattern) {
  auto component = compile_component(pattern, url_pattern::canonicalize_pathname, url_pattern::kPathnameOptions);
  EXPECT_TRUE(component.ok()) << pattern;
  return std::move(component->matcher);
}

// Each case fails to match, and plain backtracking tries every way to share the text among the
// wildcards (C(60, 12) ways for the first); the matcher stays within parts x length^2 steps,
// counted here with the pattern's length for the number of parts.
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
    const auto matcher = pathname_matcher(c.pattern);
    const std::size_t budget = c.pattern.size() * (c.text.size() + 2) * (c.text.size() + 2);
    EXPECT_FALSE(matcher.matches(c.text)) << c.pattern;
    EXPECT_LE(matcher.count_steps(c.text), budget) << c.pattern;
    // One more character at the end gives a match, within the same budget.
    EXPECT_TRUE(matcher.matches(c.text + "b")) << c.pattern;
    EXPECT_LE(matcher.count_steps(c.text + "b"), budget) << c.pattern;
  }
}

// Past the first failures the matcher remembers which (part, position) pairs failed; the groups
// it reports are still the regular expression's first match, here checked against std::regex on
// the expression the pattern stands for.
TEST(UrlPatternBound, RememberedFailuresKeepTheFirstMatch) {
  const struct {
    std::string pattern;
    std::string regexp;
    std::string path;
  } cases[] = {
      // Only the shortest first wildcard leaves six "a" before the "b"; every longer one fails
      // after trying the ways to share the rest among the other wildcards.
      {"/" + repeat("*a", 6) + "b*c", "/" + repeat("(.*)a", 6) + "b(.*)c",
       "/" + repeat("a", 6) + "b" + repeat("a", 25) + "c"},
      {"/:p0-" + repeat("*a", 5) + "b*c", "/([^/]+?)-" + repeat("(.*)a", 5) + "b(.*)c",
       "/x-" + repeat("a", 5) + "b" + repeat("a", 25) + "c"},
      {"{/*}+" + repeat("{a*}?", 4) + "b/*c",
       "(?:/((?:.*)(?:/(?:.*))*))" + repeat("(?:a(.*))?", 4) + "b/(.*)c",
       repeat("/a", 3) + "b/" + repeat("/a", 10) + "c"},
  };
  for (const auto& c : cases) {
    const auto matcher = pathname_matcher(c.pattern);
    EXPECT_GT(matcher.count_steps(c.path), 512u) << c.pattern;  // far enough to use the table
    std::vector<std::optional<std::string_view>> groups;
    ASSERT_TRUE(matcher.match(c.path, groups)) << c.pattern;

    std::smatch expected;
    ASSERT_TRUE(std::regex_match(c.path, expected, std::regex(c.regexp))) << c.regexp;
    ASSERT_EQ(groups.size() + 1, expected.size()) << c.pattern;
    for (std::size_t i = 0; i < groups.size(); ++i) {
      EXPECT_EQ(groups[i].has_value(), expected[i + 1].matched) << c.pattern << " group " << i;
      EXPECT_EQ(std::string(groups[i].value_or("")), expected[i + 1].str()) << c.pattern << " group " << i;
    }
  }
}

}  // namespace
}  // namespace brenvo::web
