#include "context/semver.h"

#include <gtest/gtest.h>

namespace brenvo::context {
namespace {

TEST(SemanticVersionTest, ParsesAllParts) {
  auto version = SemanticVersion::parse("1.2.3-rc.1.x-y+build.007");
  ASSERT_TRUE(version) << version.error();
  EXPECT_EQ(version->major, 1u);
  EXPECT_EQ(version->minor, 2u);
  EXPECT_EQ(version->patch, 3u);
  EXPECT_EQ(version->pre_release, (std::vector<std::string>{"rc", "1", "x-y"}));
  EXPECT_EQ(version->build, (std::vector<std::string>{"build", "007"}));
  EXPECT_EQ(version->to_string(), "1.2.3-rc.1.x-y+build.007");

  auto plain = SemanticVersion::parse("1.2.0");
  ASSERT_TRUE(plain);
  EXPECT_TRUE(plain->pre_release.empty());
  EXPECT_TRUE(plain->build.empty());
  auto largest = SemanticVersion::parse("18446744073709551615.0.0");
  ASSERT_TRUE(largest);
  EXPECT_EQ(largest->major, 18446744073709551615u);
}

TEST(SemanticVersionTest, RejectsMalformedTexts) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"", "empty version"},
      {"1.2", "expected major.minor.patch"},
      {"1.2.3.4", "expected major.minor.patch"},
      {"01.2.3", "leading zero in major version"},
      {"1.02.3", "leading zero in minor version"},
      {"1..3", "empty minor version"},
      {"1.2.x", "invalid character in patch version"},
      {" 1.2.3", "invalid character in major version"},
      {"1.2.3-", "empty identifier in pre-release"},
      {"1.2.3-a..b", "empty identifier in pre-release"},
      {"1.2.3-01", "leading zero in pre-release"},
      {"1.2.3-a_b", "invalid character in pre-release"},
      {"1.2.3+", "empty identifier in build metadata"},
      {"1.2.3+a+b", "invalid character in build metadata"},
      {"18446744073709551616.0.0", "major version too large"},
  };
  for (const auto& c : cases) {
    auto version = SemanticVersion::parse(c.text);
    ASSERT_FALSE(version) << c.text;
    EXPECT_EQ(version.error(), c.error) << c.text;
  }
}

TEST(SemanticVersionTest, PrecedenceFollowsTheOrderingRules) {
  // Ascending, from the Semantic Versioning examples plus numeric edge cases.
  const char* ascending[] = {"1.0.0-alpha",  "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta",
                             "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1",       "1.0.0",
                             "1.0.1",        "1.2.0",         "1.10.0",           "2.0.0"};
  for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
    auto lower = SemanticVersion::parse(ascending[i]);
    auto higher = SemanticVersion::parse(ascending[i + 1]);
    ASSERT_TRUE(lower && higher);
    EXPECT_EQ(compare_precedence(*lower, *higher), std::strong_ordering::less) << ascending[i];
    EXPECT_EQ(compare_precedence(*higher, *lower), std::strong_ordering::greater) << ascending[i];
  }
  // Build metadata takes no part in precedence, but it does in equality.
  auto with_build = SemanticVersion::parse("1.2.0+abc");
  auto without = SemanticVersion::parse("1.2.0");
  EXPECT_EQ(compare_precedence(*with_build, *without), std::strong_ordering::equal);
  EXPECT_NE(*with_build, *without);
}

}  // namespace
}  // namespace brenvo::context
