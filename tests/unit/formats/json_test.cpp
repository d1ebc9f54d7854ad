/*
 * Checks the JSON helpers against the JSON library. to_json_string must write each string byte for
 * byte as nlohmann::json's dump does, and text that is not UTF-8 is written with U+FFFD in place
 * of the bad bytes. describe_json_value names each kind of value, with its literal where there is
 * one. The three tests share no state.
 */
#include "formats/json.h"

#include <gtest/gtest.h>

namespace brenvo::formats {
namespace {

// The hand-written string writer must write exactly what the JSON library writes for valid text.
TEST(JsonTest, StringsAreWrittenAsTheJsonWriterWritesThem) {
  std::vector<std::string> texts = {
      "", "plain", "é € 😀", "a\"b\\c/d", "line\r\nnext\ttab", std::string(5000, 'Q')};
  // Every ASCII byte, control characters included, between two plain characters, so each byte's
  // escape or plain copy is compared on its own.
  for (int c = 0; c < 0x80; ++c) texts.push_back("<" + std::string(1, static_cast<char>(c)) + ">");
  // Escapes at every place of the eight-byte words that the writer skips through.
  for (char special : {'"', '\\', '\n', '\x01', '\x1f'}) {
    for (std::size_t offset = 0; offset < 20; ++offset) {
      // Twenty ASCII bytes and then a two-byte é, so the special byte lands at offsets 0 to 19
      // with non-ASCII text still after it.
      std::string text = "0123456789abcdefghij\xC3\xA9";
      text.insert(offset, 1, special);
      texts.push_back(text);
    }
  }
  for (const auto& text : texts) {
    EXPECT_EQ(to_json_string(text), nlohmann::json(text).dump()) << "text: " << text;
  }
}

TEST(JsonTest, TextThatIsNotUtf8IsWrittenLossily) {
  EXPECT_EQ(to_json_string("a\xff"
                           "b"),
            "\"a\xEF\xBF\xBD"
            "b\"");
  // A UTF-8 encoded UTF-16 surrogate is rejected byte by byte: each of its three bytes becomes one
  // U+FFFD, and the newline after them is still escaped.
  EXPECT_EQ(to_json_string("\xED\xA0\x80\n"), "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\\n\"");
}

TEST(JsonTest, DescribesValuesAsTheArgumentFailuresDo) {
  // Floating point values are written in full decimal without an exponent: 5e-324 becomes 0. with
  // 323 zeros and a 5, and the largest double becomes its 309 integer digits with .0.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"null", "null"},
      {"true", "boolean `true`"},
      {"-12", "integer `-12`"},
      {"12", "integer `12`"},
      {"0.5", "floating point `0.5`"},
      {"-0.0", "floating point `-0.0`"},
      {"123456.789", "floating point `123456.789`"},
      {"5e-324", "floating point `0." + std::string(323, '0') + "5`"},
      {"1.7976931348623157e308", "floating point `17976931348623157" + std::string(292, '0') + ".0`"},
      {R"("")", R"(string "")"},
      {R"("tab\there")", R"(string "tab\there")"},
      {"[1]", "sequence"},
      {"{\"a\":1}", "map"},
  };
  for (const auto& [json, description] : cases) {
    EXPECT_EQ(describe_json_value(nlohmann::json::parse(json)), description) << json;
  }
}

}  // namespace
}  // namespace brenvo::formats
