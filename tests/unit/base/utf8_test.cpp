/*
 * Tests that to_utf8_lossy puts one U+FFFD in place of each maximal ill-formed subpart and that
 * is_valid_utf8 agrees with it, using cases for overlong forms, surrogates, values above U+10FFFF
 * and truncated sequences. A second test walks scalar values with next_code_point and writes them
 * back with append_utf8, expecting the same bytes.
 */
#include "base/utf8.h"

#include <gtest/gtest.h>

namespace brenvo {
namespace {

// The UTF-8 form of U+FFFD.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

std::string replacements(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += kReplacement;
  return text;
}

struct LossyCase {
  std::string input;
  std::string output;
};

class LossyTest : public ::testing::TestWithParam<LossyCase> {};

TEST_P(LossyTest, ReplacesEachMaximalSubpart) {
  EXPECT_EQ(to_utf8_lossy(GetParam().input), GetParam().output);
  // A valid input is exactly one that comes back unchanged, so validity is compared with equality
  // of input and output.
  EXPECT_EQ(is_valid_utf8(GetParam().input), GetParam().input == GetParam().output);
  // Whatever the input, the lossy output must itself be valid.
  EXPECT_TRUE(is_valid_utf8(to_utf8_lossy(GetParam().input)));
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, LossyTest,
    ::testing::Values(
        LossyCase{"", ""}, LossyCase{"plain", "plain"},
        LossyCase{"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},  // é € 😀
        LossyCase{"\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},  // U+10FFFF
        // overlong forms: every byte is its own fault
        LossyCase{"\xC0\xAF", replacements(2)}, LossyCase{"\xC1\xBF", replacements(2)},
        LossyCase{"\xE0\x80\xAF", replacements(3)}, LossyCase{"\xF0\x80\x80\xAF", replacements(4)},
        // surrogates and values above U+10FFFF
        LossyCase{"\xED\xA0\x80", replacements(3)}, LossyCase{"\xED\xBF\xBF", replacements(3)},
        LossyCase{"\xF4\x90\x80\x80", replacements(4)}, LossyCase{"\xF5\x80", replacements(2)},
        LossyCase{"\xFF", replacements(1)},
        // truncated sequences: the started part is one fault
        LossyCase{"a\xE2\x82", "a" + replacements(1)}, LossyCase{"\xF0\x9F\x98", replacements(1)},
        LossyCase{"\xF0\x9F\x98"
                  "A",
                  replacements(1) + "A"},
        LossyCase{"\xC3", replacements(1)}, LossyCase{"\x80\xBF", replacements(2)},
        // the example of the Unicode standard's "U+FFFD substitution of maximal subparts"
        LossyCase{"a\xF1\x80\x80\xE1\x80\xC2"
                  "b\x80"
                  "c\x80\xBF"
                  "d",
                  "a" + replacements(3) + "b" + replacements(1) + "c" + replacements(2) + "d"}));

TEST(Utf8Test, WalksAndWritesScalarValues) {
  const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
  std::size_t pos = 0;
  std::u32string values;
  while (auto value = next_code_point(text, pos)) values += *value;
  EXPECT_EQ(values, U"a\u00E9\u20AC\U0001F600");
  EXPECT_EQ(pos, text.size());

  std::string written;
  for (char32_t value : values) append_utf8(written, value);
  EXPECT_EQ(written, text);

  const std::string bad = "a\xED\xA0\x80";
  pos = 1;
  // ED A0 80 would encode the surrogate U+D800, so the step fails.
  EXPECT_FALSE(next_code_point(bad, pos));
  EXPECT_EQ(pos, 1u) << "a failed step leaves the position";
}

}  // namespace
}  // namespace brenvo
