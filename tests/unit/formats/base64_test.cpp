#include "formats/base64.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace brenvo::formats {
namespace {

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// What decoding `input` answers: the bytes as text, or the failure text behind "error: ".
std::string decode_outcome(std::string_view input) {
  auto decoded = base64_decode(input);
  if (!decoded) return "error: " + decoded.error();
  return std::string(decoded->begin(), decoded->end());
}

struct DecodeCase {
  std::string input;
  std::string outcome;
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << "'" << c.input << "'"; }

// What checking `input` and then decoding it in slices of `slice_bytes` answers, in the form of
// decode_outcome; every slice must be of the promised size.
std::string sliced_outcome(std::string_view input, std::size_t slice_bytes = 6) {
  auto checked = base64_check(std::string(input));
  if (!checked) return "error: " + checked.error();
  const std::size_t most = std::max<std::size_t>(slice_bytes / 3, 1) * 3;
  std::string bytes;
  Base64Slices slices(*checked, slice_bytes);
  for (auto slice = slices.next(); !slice.empty(); slice = slices.next()) {
    EXPECT_LE(slice.size(), most) << "slices of " << slice_bytes;
    bytes.append(slice.begin(), slice.end());
  }
  EXPECT_TRUE(slices.next().empty());  // and it stays at the end
  EXPECT_EQ(bytes.size(), checked->decoded_size());
  return bytes;
}

class Base64DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Base64DecodeTest, AnswersAsTheStrictRulesSay) {
  EXPECT_EQ(decode_outcome(GetParam().input), GetParam().outcome) << "input: '" << GetParam().input << "'";
}

// The check applies the decoder's rules in the decoder's order: the same failure, or a text whose
// slices are the decoded bytes.
TEST_P(Base64DecodeTest, CheckAndSlicesAnswerAsTheDecoder) {
  EXPECT_EQ(sliced_outcome(GetParam().input), GetParam().outcome) << "input: '" << GetParam().input << "'";
}

INSTANTIATE_TEST_SUITE_P(Examples, Base64DecodeTest,
                         ::testing::Values(DecodeCase{"QQ==", "A"},
                                           DecodeCase{"QQ", "error: Invalid padding"},
                                           DecodeCase{"QR==", "error: Invalid last symbol 82, offset 1."},
                                           DecodeCase{"QUJDR", "error: Invalid input length: 5"},
                                           DecodeCase{"QU JD", "error: Invalid symbol 32, offset 2."},
                                           DecodeCase{"", ""}, DecodeCase{"QUI=", "AB"},
                                           DecodeCase{"QUJD", "ABC"}, DecodeCase{"QUJDRA==", "ABCD"},
                                           DecodeCase{"+/+/", "\xfb\xff\xbf"}));

// Each check in the order the decoder applies them; earlier checks win over later ones.
INSTANTIATE_TEST_SUITE_P(
    Checks, Base64DecodeTest,
    ::testing::Values(
        // 1. a lone leftover character outside the alphabet is reported before anything else
        DecodeCase{"Q QQ ", "error: Invalid symbol 32, offset 4."},
        DecodeCase{"=====", "error: Invalid symbol 61, offset 0."},  // "=" passes check 1
        DecodeCase{"QQQQ*", "error: Invalid symbol 42, offset 4."},
        // 2. groups before the final one hold four symbols; "=" and bytes above 127 included
        DecodeCase{"QQ==QQ==", "error: Invalid symbol 61, offset 2."},
        DecodeCase{"QUJDQU\nDQUJD", "error: Invalid symbol 10, offset 6."},
        DecodeCase{std::string("QUJD\xc3\xa9UJD", 10), "error: Invalid symbol 195, offset 4."},
        DecodeCase{std::string("QU\0DQUJD", 8), "error: Invalid symbol 0, offset 2."},
        DecodeCase{"QUJD-UJDQUJD", "error: Invalid symbol 45, offset 4."},  // URL-safe alphabet is not ours
        DecodeCase{"QUJDQUJ_QUJD", "error: Invalid symbol 95, offset 7."},
        // 3. the final group: "=" in first or second place, a non-symbol, a symbol after "="
        DecodeCase{"QUJD=", "error: Invalid symbol 61, offset 4."},
        DecodeCase{"QUJD====", "error: Invalid symbol 61, offset 4."},
        DecodeCase{"Q===", "error: Invalid symbol 61, offset 1."},
        DecodeCase{"Q=", "error: Invalid symbol 61, offset 1."},
        DecodeCase{"QQ=Q", "error: Invalid symbol 61, offset 2."},
        DecodeCase{"QQ= ", "error: Invalid symbol 61, offset 2."},
        DecodeCase{"QUJDQ Q=", "error: Invalid symbol 32, offset 5."},
        DecodeCase{"QQ ", "error: Invalid symbol 32, offset 2."},
        DecodeCase{"QUJD\r\n", "error: Invalid symbol 13, offset 4."},
        // 4. a final group of one symbol
        DecodeCase{"Q", "error: Invalid input length: 1"},
        DecodeCase{"QUJDQUJDQ", "error: Invalid input length: 9"},
        // 5. missing padding
        DecodeCase{"QUJDQU", "error: Invalid padding"}, DecodeCase{"QQ=", "error: Invalid padding"},
        DecodeCase{"QUJ", "error: Invalid padding"},
        DecodeCase{"QR", "error: Invalid padding"},  // padding is checked before the last bits
        // 6. unused bits of the last symbol
        DecodeCase{"QUJDQR==", "error: Invalid last symbol 82, offset 5."},
        DecodeCase{"QUJ=", "error: Invalid last symbol 74, offset 2."}, DecodeCase{"QUI=", "AB"}));

TEST(Base64Test, EncodesWithPadding) {
  EXPECT_EQ(base64_encode({}), "");
  EXPECT_EQ(base64_encode(bytes_of("A")), "QQ==");
  EXPECT_EQ(base64_encode(bytes_of("AB")), "QUI=");
  EXPECT_EQ(base64_encode(bytes_of("ABC")), "QUJD");
  EXPECT_EQ(base64_encode(bytes_of("\xfb\xff\xbf")), "+/+/");
  // RFC 4648 test vectors.
  EXPECT_EQ(base64_encode(bytes_of("foobar")), "Zm9vYmFy");
  EXPECT_EQ(base64_encode(bytes_of("fooba")), "Zm9vYmE=");
}

TEST(Base64Test, RoundTripsEveryLengthUpTo64) {
  std::vector<std::uint8_t> data;
  for (std::size_t length = 0; length <= 64; ++length) {
    const std::string encoded = base64_encode(data);
    ASSERT_EQ(encoded.size(), base64_encoded_size(length));
    // The JSON string of a large answer: the same text in quotes.
    ASSERT_EQ(base64_json_string(data), '"' + encoded + '"');
    auto decoded = base64_decode(encoded);
    ASSERT_TRUE(decoded) << length << ": " << decoded.error();
    EXPECT_EQ(*decoded, data) << "length " << length;
    data.push_back(static_cast<std::uint8_t>(0xFF - length * 37));
  }
}

TEST(Base64Test, RoundTripsRandomData) {
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<std::size_t> size(0, 5000);
  for (int round = 0; round < 200; ++round) {
    std::vector<std::uint8_t> data(size(random));
    for (auto& b : data) b = static_cast<std::uint8_t>(byte(random));
    auto decoded = base64_decode(base64_encode(data));
    ASSERT_TRUE(decoded) << decoded.error();
    ASSERT_EQ(*decoded, data);
  }
}

// Buffers of several MiB take the huge-page road; the text and the bytes are the same as ever.
TEST(Base64Test, RoundTripsAFileOfSeveralMiB) {
  std::mt19937 random(7);
  std::vector<std::uint8_t> data(9 * 1024 * 1024 + 2);
  for (auto& b : data) b = static_cast<std::uint8_t>(random());
  const std::string text = base64_encode(data);
  ASSERT_EQ(text.size(), (data.size() + 2) / 3 * 4);
  EXPECT_EQ(text.substr(text.size() - 4, 4).back(), '=');
  auto decoded = base64_decode(text);
  ASSERT_TRUE(decoded) << decoded.error();
  EXPECT_TRUE(*decoded == data);
}

// A fault anywhere in a long text is found at its exact offset, whichever group holds it.
TEST(Base64Test, ReportsTheFirstFaultOfALongText) {
  std::vector<std::uint8_t> data(3000, 0x5A);
  const std::string good = base64_encode(data);
  for (std::size_t offset : {0u, 1u, 2u, 3u, 1001u, 2002u, 3999u - 4u}) {
    std::string bad = good;
    bad[offset] = '.';
    bad[offset + 3] = '!';  // a later fault does not hide the first
    EXPECT_EQ(decode_outcome(bad), "error: Invalid symbol 46, offset " + std::to_string(offset) + ".");
    EXPECT_EQ(sliced_outcome(bad), decode_outcome(bad));
  }
}

// The check looks at whole blocks of the text at once (of 128 bytes where the processor has
// AVX2, then of 64), then at the rest one byte at a time: every byte value, at the start, middle
// and end of each kind of block and in the rest before the final group, is judged as the decoder
// judges it.
TEST(Base64Test, CheckJudgesEveryByteAsTheDecoder) {
  // 600 symbols: blocks of 128 up to 512, one of 64 up to 576, the rest up to the final group.
  const std::string good = base64_encode(std::vector<std::uint8_t>(3 * 150, 0xA5));
  for (std::size_t offset :
       {0u, 15u, 16u, 31u, 32u, 127u, 128u, 300u, 511u, 512u, 540u, 575u, 576u, 590u, 595u}) {
    for (int byte = 0; byte < 256; ++byte) {
      std::string text = good;
      text[offset] = static_cast<char>(byte);
      ASSERT_EQ(sliced_outcome(text), decode_outcome(text)) << "byte " << byte << " at " << offset;
    }
  }
}

// Slices end on group boundaries wherever the slice size, the body and the final group fall.
TEST(Base64Test, SlicesGiveTheDecodedBytesAtEveryBoundary) {
  std::vector<std::uint8_t> data;
  for (std::size_t length = 0; length <= 40; ++length) {
    const std::string text = base64_encode(data);
    const std::string expected(data.begin(), data.end());
    for (std::size_t slice_bytes : {0u, 1u, 3u, 4u, 5u, 6u, 9u, 12u, 39u, 1000u}) {
      EXPECT_EQ(sliced_outcome(text, slice_bytes), expected)
          << "length " << length << ", slices of " << slice_bytes;
    }
    data.push_back(static_cast<std::uint8_t>(length * 53 + 7));
  }
}

TEST(Base64Test, SlicesOfALargeTextGiveTheDecodedBytes) {
  std::mt19937 random(11);
  std::vector<std::uint8_t> data(3 * 1024 * 1024 + 1);
  for (auto& b : data) b = static_cast<std::uint8_t>(random());
  const std::string text = base64_encode(data);
  EXPECT_TRUE(sliced_outcome(text, 256 * 1024) == std::string(data.begin(), data.end()));
}

}  // namespace
}  // namespace brenvo::formats
