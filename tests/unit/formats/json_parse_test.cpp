#include "formats/json_parse.h"

#include <gtest/gtest.h>

namespace brenvo::formats {
namespace {

// The fast path must give exactly the value, or the refusal, of the general parser.
TEST(JsonParseTest, GivesTheGeneralParsersValueOrRefusal) {
  const std::string big(kLongJsonString + 3, 'Q');
  const std::string texts[] = {
      // file arguments as pages send them, and long strings in every kind of place
      "{\"filename\":\"a.pdf\",\"dataB64\":\"" + big + "\"}",
      "[\"" + big + "\",{\"x\":[\"" + big + "=\",1]},\"" + big + "\"]",
      "\"" + big + "\"",
      " {\"a\" : \"" + big + "\" , \"b\":null} ",
      // a long key stays a key; duplicate keys keep the last value
      "{\"" + big + "\":1,\"" + big + "\" :\"" + big + "\"}",
      "{\"d\":\"" + big + "\",\"d\":\"short\"}",
      // escapes, control characters and non-ASCII text take the general path for that string
      "{\"e\":\"" + big + "\\\"\\\\\\n\\u00e9\"}",
      "{\"u\":\"" + big + "\\u0000\",\"v\":\"" + big + "\"}",
      "{\"w\":\"" + big + "\xC3\xA9\"}",
      "{\"r\":\"\\\\\",\"s\":\"" + big + "\"}",
      // a text whose own strings look like the stand-ins
      "{\"m\":\"\\u00000\",\"n\":\"" + big + "\"}",
      // not JSON: unterminated, trailing text, a raw control character, invalid UTF-8, a bad value
      "{\"a\":\"" + big,
      "{\"a\":\"" + big + "\"} x",
      "{\"a\":\"" + big + "\t\"}",
      "{\"a\":\"" + big + "\xFF\"}",
      "{\"a\":\"" + big + "\",\"b\":tru}",
      "[\"" + big + "\"",
      "",
      "{}",
  };
  // Also with every string taking the fast path, the short keys and values included.
  for (const std::size_t long_string : {kLongJsonString, std::size_t{1}}) {
    for (const auto& text : texts) {
      SCOPED_TRACE(text.substr(0, 40) + " ... " + text.substr(text.size() > 40 ? text.size() - 40 : 0));
      const auto expected = nlohmann::json::parse(text, nullptr, false);
      const auto got = parse_json_text(text, long_string);
      ASSERT_EQ(got.is_discarded(), expected.is_discarded());
      if (!expected.is_discarded()) {
        EXPECT_EQ(got, expected);
      }
    }
  }
}

TEST(JsonParseTest, DeepNestingAroundALongStringIsHandled) {
  const std::string big(kLongJsonString, 'A');
  const std::string text = std::string(20000, '[') + "\"" + big + "\"" + std::string(20000, ']');
  const auto got = parse_json_text(text);
  ASSERT_FALSE(got.is_discarded());
  const nlohmann::json* inner = &got;
  while (inner->is_array()) inner = &inner->at(0);
  EXPECT_EQ(*inner, big);
}

}  // namespace
}  // namespace brenvo::formats
