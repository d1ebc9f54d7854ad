/*
 * Tests label patterns in glob style, matched against whole window labels. Here "*" matches any
 * run of characters, "?" matches exactly one UTF-8 character, and "[...]" matches one character
 * from a set or range, with "!" to negate it. Matching is case-sensitive, and text() must give
 * back the pattern as written. Malformed patterns are refused with an error naming the label
 * pattern, and many stars must not make matching slow.
 */
#include <gtest/gtest.h>

#include "web/label_pattern.h"

namespace brenvo::web {
namespace {

// One pattern, one label, and whether the whole label should match.
struct Case {
  const char* pattern;
  const char* label;
  bool matches;
};

// Inside brackets, a "]" placed first and a "-" placed first or last are plain characters, and "*"
// and "?" lose their special meaning.
TEST(LabelPattern, MatchesTheWholeLabel) {
  const Case cases[] = {
      {"main", "main", true},
      {"main", "main2", false},
      {"main", "Main", false},
      {"main", "", false},
      {"oauth", "oauth", true},
      {"*", "", true},
      {"*", "anything at all", true},
      {"main-*", "main-settings", true},
      {"main-*", "main-", true},
      {"main-*", "main", false},
      {"*-view", "editor-view", true},
      {"a*b*c", "a-x-b-y-c", true},
      {"a*b*c", "a-x-c-y-b", false},
      {"?", "x", true},
      {"?", "", false},
      {"?", "xy", false},
      {"win-?", "win-\xC3\xA9", true},  // "?" is one character, not one byte
      {"win-[0-9]", "win-7", true},
      {"win-[0-9]", "win-x", false},
      {"win-[!0-9]", "win-x", true},
      {"win-[!0-9]", "win-7", false},
      {"[abc]", "b", true},
      {"[abc]", "d", false},
      {"[]]", "]", true},
      {"[!]]", "a", true},
      {"[a-]", "-", true},
      {"[-a]", "-", true},
      {"[*?]", "*", true},
      {"[*?]", "x", false},
  };
  for (const Case& c : cases) {
    auto pattern = LabelPattern::compile(c.pattern);
    ASSERT_TRUE(pattern.ok()) << c.pattern << ": " << pattern.error();
    EXPECT_EQ(pattern->matches(c.label), c.matches)
        << "\"" << c.pattern << "\" against \"" << c.label << "\"";
    EXPECT_EQ(pattern->text(), c.pattern);
  }
}

TEST(LabelPattern, RefusesMalformedPatterns) {
  // Refused: unclosed brackets, "[]" (whose "]" is taken as a member, leaving the class unclosed)
  // and a range running backwards.
  for (const char* bad : {"win-[0-9", "[", "[!", "[]", "a[z-a]"}) {
    auto pattern = LabelPattern::compile(bad);
    ASSERT_FALSE(pattern.ok()) << bad;
    EXPECT_NE(pattern.error().find("label pattern"), std::string::npos) << pattern.error();
  }
}

TEST(LabelPattern, ManyStarsStayFast) {
  // The label holds 2000 "a"s and no "b", so every way of splitting it among the eight stars
  // fails. The test checks only the answer, and its run time shows how fast that answer came.
  auto pattern = LabelPattern::compile("*a*a*a*a*a*a*a*a*b");
  ASSERT_TRUE(pattern.ok());
  EXPECT_FALSE(pattern->matches(std::string(2000, 'a')));
}

}  // namespace
}  // namespace brenvo::web
