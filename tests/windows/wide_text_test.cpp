/*
 * Checks that from_wide and to_wide convert between UTF-16 system names and 8-bit strings without
 * loss, lone surrogates included, and that to_wide refuses malformed byte sequences.
 */
#include "platform/windows/wide_text.h"

#include <gtest/gtest.h>

#include "base/utf8.h"

namespace brenvo::platform::windows {
namespace {

TEST(WideText, RoundTripsEverySystemName) {
  const std::wstring names[] = {
      L"",
      L"plain.txt",
      L"caf\u00e9",
      L"\u4e2d\u6587",
      L"\U0001F600 smile",
      std::wstring(L"lone\xD800high"),
      std::wstring(L"lone\xDC00low"),
      std::wstring(L"\xDBFF"),
      std::wstring(L"reversed\xDC00\xD800"),
  };
  for (const auto& name : names) {
    const std::string text = from_wide(name);
    EXPECT_EQ(to_wide(text), name);
  }
}

TEST(WideText, LoneSurrogatesAreNotValidUnicode) {
  EXPECT_TRUE(is_valid_utf8(from_wide(L"caf\u00e9 \U0001F600")));
  // The surrogate pair for U+1F600 becomes one 4-byte sequence, not two 3-byte ones.
  EXPECT_EQ(from_wide(L"\U0001F600"), "\xF0\x9F\x98\x80");  // a pair is one scalar value
  const std::string lone = from_wide(std::wstring(L"a\xD800") + L"b");
  // The lone D800 is written as the 3-byte sequence ED A0 80, which is_valid_utf8 then rejects.
  EXPECT_EQ(lone,
            "a\xED\xA0\x80"
            "b");
  EXPECT_FALSE(is_valid_utf8(lone));
}

TEST(WideText, RefusesBytesOfNoForm) {
  // In order: a byte never used in UTF-8, a stray continuation byte, an overlong form, a cut-off
  // sequence, a value above U+10FFFF and a 5-byte form.
  for (const std::string bad :
       {"\xFF", "a\x80", "\xC0\xAF", "\xE2\x82", "\xF4\x90\x80\x80", "\xF8\x88\x80\x80\x80"}) {
    EXPECT_FALSE(to_wide(bad).has_value()) << testing::PrintToString(bad);
  }
}

}  // namespace
}  // namespace brenvo::platform::windows
