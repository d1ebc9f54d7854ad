// The one string escaper in its four forms: JSON (double quotes) and script literals with either
// quote. JSON output is checked against the JSON library in json_test.cpp.

#include "formats/escape.h"

#include <gtest/gtest.h>

namespace brenvo::formats {
namespace {

constexpr EscapeOptions kJson{};
constexpr EscapeOptions kJsonSingle{.quote = Quote::Single};
constexpr EscapeOptions kScript{.for_script = true};
constexpr EscapeOptions kScriptSingle{.quote = Quote::Single, .for_script = true};

struct Case {
  std::string text;
  EscapeOptions options;
  std::string expected;
};

TEST(EscapeTest, EachOptionEscapesItsOwnCharactersOnly) {
  const std::vector<Case> cases = {
      {"plain", kJson, "\"plain\""},
      {"", kScriptSingle, "''"},
      // Only the chosen quote is escaped.
      {"a\"b'c", kJson, "\"a\\\"b'c\""},
      {"a\"b'c", kJsonSingle, "'a\"b\\'c'"},
      {"a\\'b", kScriptSingle, "'a\\\\\\'b'"},
      // Control characters: five by name, the rest as \u00xx; DEL is copied.
      {"\b\f\n\r\t\x01\x1f\x7f", kJson, "\"\\b\\f\\n\\r\\t\\u0001\\u001f\x7f\""},
      {std::string("nul\0", 4), kScript, "\"nul\\u0000\""},
      // "<" and the two line separators only for scripts.
      {"</script>", kJson, "\"</script>\""},
      {"</script>", kScript, "\"\\u003c/script>\""},
      {"a\xE2\x80\xA8" "b\xE2\x80\xA9" "c", kJson, "\"a\xE2\x80\xA8" "b\xE2\x80\xA9" "c\""},
      {"a\xE2\x80\xA8" "b\xE2\x80\xA9" "c", kScript, "\"a\\u2028b\\u2029c\""},
      // Other characters with the same lead byte stay as they are.
      {"\xE2\x80\xA6 \xE2\x82\xAC", kScript, "\"\xE2\x80\xA6 \xE2\x82\xAC\""},
      // Not UTF-8: written lossily, then escaped.
      {"a\xFF<", kScript, "\"a\xEF\xBF\xBD\\u003c\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(quoted(c.text, c.options), c.expected);
  }
}

// The writer skips eight plain bytes at a time: a character to escape is found at every place
// of a word, next to every other.
TEST(EscapeTest, FindsEscapesAtEveryPlaceOfAWord) {
  const std::string base = "0123456789abcdefghij";
  for (const std::string special : {"<", "'", "\xE2\x80\xA8", "\n"}) {
    for (std::size_t offset = 0; offset <= base.size(); ++offset) {
      std::string text = base;
      text.insert(offset, special);
      std::string expected = base;
      const std::string escape = special == "<"   ? "\\u003c"
                                 : special == "'" ? "\\'"
                                 : special == "\n" ? "\\n"
                                                   : "\\u2028";
      expected.insert(offset, escape);
      EXPECT_EQ(quoted(text, kScriptSingle), "'" + expected + "'") << offset;
    }
  }
}

TEST(EscapeTest, AppendsAfterWhatIsThere) {
  std::string out = "x = '";
  append_escaped(out, "it's", kScriptSingle);
  EXPECT_EQ(out, "x = 'it\\'s");
}

}  // namespace
}  // namespace brenvo::formats
