// The registry layer against the system's own hive: keys and values written by the test under
// HKEY_CURRENT_USER and removed after it.

#include "platform/registry.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace brenvo::platform {
namespace {

// The key name carries the process id, so runs in separate processes do not share a key. Values
// are written with the raw Win32 calls and read back only through the registry layer under test.
class SystemRegistryTest : public testing::Test {
 protected:
  void SetUp() override {
    // The path is ASCII only, so widening it byte by byte gives the same text.
    key_path_ = "Software\\BrenvoTest-" + std::to_string(::GetCurrentProcessId());
    wide_path_ = std::wstring(key_path_.begin(), key_path_.end());
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, wide_path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                &key_, nullptr),
              ERROR_SUCCESS);
  }
  // The handle is closed before the key tree is deleted.
  void TearDown() override {
    ::RegCloseKey(key_);
    ::RegDeleteTreeW(HKEY_CURRENT_USER, wide_path_.c_str());
    ::RegDeleteKeyW(HKEY_CURRENT_USER, wide_path_.c_str());
  }

  void set(const wchar_t* name, DWORD type, const void* data, std::size_t size) {
    ASSERT_EQ(::RegSetValueExW(key_, name, 0, type, static_cast<const BYTE*>(data), static_cast<DWORD>(size)),
              ERROR_SUCCESS);
  }
  void set_units(const wchar_t* name, std::wstring units, DWORD type = REG_SZ) {
    set(name, type, units.data(), units.size() * sizeof(wchar_t));
  }

  // Each call opens the key through the layer, reads, and closes it again. A failed open counts as
  // a test failure and gives nullopt.
  std::optional<std::string> read_text(std::string_view name) {
    auto& hive = registry();
    const auto key = hive.open_current_user_key(key_path_, 0, kRegistryKeyRead);
    EXPECT_TRUE(key.ok());
    if (!key) return std::nullopt;
    auto text = read_registry_text(hive, *key, name);
    EXPECT_EQ(hive.close_key(*key), kRegistrySuccess);
    return text;
  }

  std::string key_path_;
  std::wstring wide_path_;
  HKEY key_ = nullptr;
};

TEST_F(SystemRegistryTest, ReadsStringValuesAsWritten) {
  // These lengths include the terminators: 9 + 1, 15 + 1, 16 + 1, and a surrogate pair + é + NUL =
  // 4.
  set_units(L"plain", std::wstring(L"Brenvo HQ\0", 10));
  set_units(L"expand", std::wstring(L"%USERPROFILE%\\x\0", 16), REG_EXPAND_SZ);
  // Built from a literal, this string has 3 units and no terminator.
  set_units(L"unterminated", L"abc");
  set_units(L"many-nuls", std::wstring(L"abc\0\0\0", 6));
  set_units(L"trailing-space", std::wstring(L"brenvohq.mailto \0", 17));
  set_units(L"astral", std::wstring(L"\U0001F600\u00e9\0", 4));
  set_units(L"only-nuls", std::wstring(L"\0\0", 2));
  set(L"empty", REG_SZ, nullptr, 0);
  set(L"odd-byte", REG_SZ, "a\0b", 3);  // a stray final byte is no code unit

  // Expected results: any run of trailing NULs is dropped, while spaces are kept. A surrogate pair
  // becomes a single UTF-8 character. The 3-byte value keeps only its one whole unit.
  EXPECT_EQ(read_text("plain"), "Brenvo HQ");
  EXPECT_EQ(read_text("PLAIN"), "Brenvo HQ");          // value names fold case
  EXPECT_EQ(read_text("expand"), "%USERPROFILE%\\x");  // never expanded
  EXPECT_EQ(read_text("unterminated"), "abc");
  EXPECT_EQ(read_text("many-nuls"), "abc");
  EXPECT_EQ(read_text("trailing-space"), "brenvohq.mailto ");
  EXPECT_EQ(read_text("astral"), "\U0001F600\u00e9");
  EXPECT_EQ(read_text("only-nuls"), "");
  EXPECT_EQ(read_text("empty"), "");
  EXPECT_EQ(read_text("odd-byte"), "a");
}

TEST_F(SystemRegistryTest, OtherTypesAndBrokenTextGiveNoText) {
  const DWORD number = 1;
  set(L"dword", REG_DWORD, &number, sizeof number);
  // A multi-string is refused as text even though its first string is well formed.
  set_units(L"multi", std::wstring(L"Brenvo HQ\0other\0\0", 18), REG_MULTI_SZ);
  set(L"binary", REG_BINARY, "B\0r\0", 4);
  // A high surrogate followed by NUL, and a low surrogate with no high surrogate before it.
  set_units(L"lone-high", std::wstring(L"ab\xD800\0", 4));
  set_units(L"lone-low", std::wstring(L"\xDC00z\0", 3));

  // "missing" is never written, and it gives the same nullopt as the wrong types and broken text.
  for (const char* name : {"dword", "multi", "binary", "lone-high", "lone-low", "missing"}) {
    EXPECT_EQ(read_text(name), std::nullopt) << name;
  }
}

TEST_F(SystemRegistryTest, StatusCodesAreTheSystems) {
  auto& hive = registry();
  // The key is missing two levels down, and the code returned is the system's file-not-found.
  const auto missing = hive.open_current_user_key(key_path_ + "\\Missing\\Deeper", 0, kRegistryKeyRead);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), kRegistryFileNotFound);

  // Key paths compare without regard to case, and "\" separates the levels.
  const HKEY parent = key_;
  // key_ is swapped for the nested handle so that set_units writes there. It is restored to the
  // parent afterwards, so TearDown closes the right handle.
  ASSERT_EQ(::RegCreateKeyExW(parent, L"UserChoiceLatest\\ProgId", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key_, nullptr),
            ERROR_SUCCESS);
  set_units(L"ProgId", std::wstring(L"BrenvoHQ.Mailto\0", 16));
  ::RegCloseKey(key_);
  key_ = parent;
  const auto nested =
      hive.open_current_user_key(key_path_ + "\\userchoicelatest\\PROGID", 0, kRegistryKeyRead);
  ASSERT_TRUE(nested.ok());
  EXPECT_EQ(read_registry_text(hive, *nested, "ProgId"), "BrenvoHQ.Mailto");
  // A missing value under an existing key reports the same not-found code.
  const auto no_value = hive.query_value_info(*nested, "Other");
  ASSERT_FALSE(no_value.ok());
  EXPECT_EQ(no_value.error(), kRegistryFileNotFound);
  EXPECT_EQ(hive.close_key(*nested), kRegistrySuccess);
}

TEST_F(SystemRegistryTest, AValueThatGrewBetweenTheQueriesReadsNothing) {
  set_units(L"ProgId", std::wstring(L"short\0", 6));
  auto& hive = registry();
  const auto key = hive.open_current_user_key(key_path_, 0, kRegistryKeyRead);
  ASSERT_TRUE(key.ok());

  // "short" plus its NUL is 6 units, so 12 bytes.
  const auto info = hive.query_value_info(*key, "ProgId");
  ASSERT_TRUE(info.ok());
  EXPECT_EQ(info->type, static_cast<std::uint32_t>(RegistryValueType::String));
  EXPECT_EQ(info->size, 12u);

  // The value grows to 19 units (38 bytes) between the size query and the read.
  set_units(L"ProgId", std::wstring(L"a much longer text\0", 19));  // another program writes
  std::vector<std::uint8_t> buffer(info->size, 0xAA);
  // A buffer sized from the stale 12-byte answer must give the more-data code rather than partial
  // text.
  const auto read = hive.query_value(*key, "ProgId", buffer);
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error(), kRegistryMoreData);

  // With room enough the same call reads the data and tells its size.
  std::vector<std::uint8_t> room(64);
  // 64 bytes is enough for the 38 that are now stored, so the read succeeds and reports 38.
  const auto full = hive.query_value(*key, "ProgId", room);
  ASSERT_TRUE(full.ok());
  EXPECT_EQ(full->size, 38u);
  EXPECT_EQ(hive.close_key(*key), kRegistrySuccess);
}

}  // namespace
}  // namespace brenvo::platform
