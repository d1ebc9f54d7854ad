// Punycode against samples of RFC 3492 section 7.1, inputs that are not Punycode, and encoding
// undone by decoding.

#include "web/punycode.h"

#include <gtest/gtest.h>

#include <random>

namespace brenvo::web {
namespace {

struct Sample {
  const char* encoded;
  std::u32string decoded;
};

const std::vector<Sample>& samples() {
  static const std::vector<Sample> cases = {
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
  return cases;
}

TEST(Punycode, DecodesTheSamples) {
  for (const auto& c : samples()) {
    const auto decoded = punycode_decode(c.encoded);
    ASSERT_TRUE(decoded.has_value()) << c.encoded;
    EXPECT_EQ(*decoded, c.decoded) << c.encoded;
  }
}

TEST(Punycode, EncodesTheSamplesAfterWhatIsThere) {
  for (const auto& c : samples()) {
    std::string out = "xn--";
    ASSERT_TRUE(punycode_encode(c.decoded, out)) << c.encoded;
    EXPECT_EQ(out, std::string("xn--") + c.encoded);
  }
}

TEST(Punycode, DecodingUndoesEncoding) {
  std::mt19937 random(35);
  // Code points of every size, the basic ones included, in every order and with repeats.
  const char32_t pool[] = {U'a', U'-', U'9', 0x80, 0xFC, 0x3B1, 0x5D0, 0x4E2D, 0xAC00, 0xFFFD, 0x1F600, 0x10FFFF};
  for (int round = 0; round < 2000; ++round) {
    std::u32string text(random() % 40, U'a');
    for (char32_t& c : text) c = pool[random() % std::size(pool)];
    std::string encoded;
    ASSERT_TRUE(punycode_encode(text, encoded));
    EXPECT_EQ(punycode_decode(encoded), text) << encoded;
  }
}

TEST(Punycode, RefusesWhatIsNotPunycode) {
  for (const char* encoded : {"a!", "mnchen-3y", "99999999999999", "zzzzzzzzzzzzzzzzzz", "\xC3\xBC-a"}) {
    EXPECT_FALSE(punycode_decode(encoded).has_value()) << encoded;
  }
}

}  // namespace
}  // namespace brenvo::web
