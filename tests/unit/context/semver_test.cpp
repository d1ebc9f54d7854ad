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

}  // namespace
}  // namespace brenvo::context
