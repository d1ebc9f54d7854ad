// Punycode decoding against samples of RFC 3492 section 7.1 and inputs that are not Punycode.

#include "web/punycode.h"

#include <gtest/gtest.h>

namespace brenvo::web {
namespace {

TEST(Punycode, DecodesTheSamples) {
  const struct {
    const char* encoded;
    std::u32string decoded;
  } cases[] = {
      {"mnchen-3ya", U"m\u00FCnchen"},
      {"4db", U"\u05D0"},
      // (A) Arabic (Egyptian)
      {"egbpdaj6bu4bxfgehfvwxn",
       U"\u0644\u064A\u0647\u0645\u0627\u0628\u062A\u0643\u0644\u0645\u0648\u0634\u0639\u0631\u0628\u064A"
       U"\u061F"},
      // (L) 3<nen>B<gumi><kinpachi><sensei>: basic code points before the delimiter
      {"3B-ww4c5e180e575a65lsy2b", U"3\u5E74B\u7D44\u91D1\u516B\u5148\u751F"},
      // (S) -> $1.00 <-: only basic code points, the delimiter last
      {"-> $1.00 <--", U"-> $1.00 <-"},
      {"", U""},
  };
  for (const auto& c : cases) {
    const auto decoded = punycode_decode(c.encoded);
    ASSERT_TRUE(decoded.has_value()) << c.encoded;
    EXPECT_EQ(*decoded, c.decoded) << c.encoded;
  }
}

TEST(Punycode, RefusesWhatIsNotPunycode) {
  for (const char* encoded : {"a!", "mnchen-3y", "99999999999999", "zzzzzzzzzzzzzzzzzz", "\xC3\xBC-a"}) {
    EXPECT_FALSE(punycode_decode(encoded).has_value()) << encoded;
  }
}

}  // namespace
}  // namespace brenvo::web
