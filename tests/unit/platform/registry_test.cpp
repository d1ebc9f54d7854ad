/*
 * Tests read_registry_text against MemoryRegistry, an in-memory hive, then the process-wide
 * registry() and install_registry, which swaps it. Each read goes through the read_text helper:
 * open the key, read one value, close the key.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "memory_registry.h"

namespace brenvo::platform {
namespace {

constexpr const char* kKey = "Software\\Test";

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros need a function returning void. The
// key is closed after each read so open handles do not build up across calls.
std::optional<std::string> read_text(MemoryRegistry& hive, std::string_view name) {
  auto key = hive.open_current_user_key(kKey, 0, kRegistryKeyRead);
  EXPECT_TRUE(key.ok());
  auto text = read_registry_text(hive, *key, name);
  hive.close_key(*key);
  return text;
}

// String values: any run of trailing NULs is dropped, while inner NULs are kept. Expand strings
// are returned unexpanded, value names match without case, UTF-16 comes back as UTF-8, and empty
// or dataless values give "".
TEST(ReadRegistryText, StringValues) {
  MemoryRegistry hive;
  hive.set_text(kKey, "plain", u"Brenvo HQ");
  hive.set_text(kKey, "expand", u"%USERPROFILE%\\x", RegistryValueType::ExpandString);
  hive.set_raw_text(kKey, "unterminated", u"abc");
  hive.set_raw_text(kKey, "many-nuls", std::u16string(u"abc\0\0\0", 6));
  hive.set_raw_text(kKey, "inner-nul", std::u16string(u"a\0b\0", 4));
  hive.set_text(kKey, "trailing-space", u"abc ");
  hive.set_text(kKey, "astral", u"\U0001F600\u00E9");
  hive.set_text(kKey, "empty", u"");
  hive.set_raw_text(kKey, "no-data", u"");

  EXPECT_EQ(read_text(hive, "plain"), "Brenvo HQ");
  EXPECT_EQ(read_text(hive, "PLAIN"), "Brenvo HQ");          // value names fold case like the system's
  EXPECT_EQ(read_text(hive, "expand"), "%USERPROFILE%\\x");  // never expanded
  EXPECT_EQ(read_text(hive, "unterminated"), "abc");
  EXPECT_EQ(read_text(hive, "many-nuls"), "abc");
  EXPECT_EQ(read_text(hive, "inner-nul"), std::string("a\0b", 3));
  EXPECT_EQ(read_text(hive, "trailing-space"), "abc ");
  EXPECT_EQ(read_text(hive, "astral"), "\xF0\x9F\x98\x80\xC3\xA9");
  EXPECT_EQ(read_text(hive, "empty"), "");
  EXPECT_EQ(read_text(hive, "no-data"), "");
}

// Non-string types, missing values and ill-formed surrogates give no text rather than partial
// text.
TEST(ReadRegistryText, NoTextFromOtherTypesMissingValuesOrBadUtf16) {
  MemoryRegistry hive;
  hive.set_dword(kKey, "dword", 1);
  hive.set_multi_text(kKey, "multi", {u"Brenvo HQ"});
  hive.set_value(kKey, "binary", static_cast<std::uint32_t>(RegistryValueType::Binary), {'a', 0});
  hive.set_raw_text(kKey, "lone-high", std::u16string(u"a\xD800", 2));
  hive.set_raw_text(kKey, "lone-low", std::u16string(u"\xDC00z", 2));
  hive.set_raw_text(kKey, "swapped", std::u16string(u"\xDE00\xD83D", 2));

  for (const char* name : {"dword", "multi", "binary", "lone-high", "lone-low", "swapped", "missing"}) {
    EXPECT_EQ(read_text(hive, name), std::nullopt) << name;
  }
}

// If the value grows between the size query and the read, the reader gives nothing instead of
// truncated text. A second, undisturbed read returns the longer value with the added 'x'.
TEST(ReadRegistryText, ValueThatGrowsBetweenTheQueriesGivesNoText) {
  MemoryRegistry hive;
  hive.set_raw_text(kKey, "grows", u"brenvohq.mailto");
  hive.grow_after_size_query(kKey, "grows", {'x', 0, 0, 0});
  EXPECT_EQ(read_text(hive, "grows"), std::nullopt);
  // Read again with no change in between, the longer value is whole text.
  EXPECT_EQ(read_text(hive, "grows"), "brenvohq.mailtox");
}

// Key paths match without case, and a second close of the same handle reports an invalid handle.
// The open count tracks live handles, and opens() records all three attempts, failed ones
// included.
TEST(MemoryRegistry, KeysOpenCloseAndDeny) {
  MemoryRegistry hive;
  hive.add_key("Software\\Empty");
  hive.deny_access("Software\\Locked");
  auto key = hive.open_current_user_key("software\\EMPTY", 0, kRegistryKeyRead);
  ASSERT_TRUE(key.ok());
  EXPECT_EQ(hive.open_key_count(), 1u);
  EXPECT_EQ(hive.close_key(*key), kRegistrySuccess);
  EXPECT_EQ(hive.close_key(*key), kRegistryInvalidHandle);
  EXPECT_EQ(hive.open_key_count(), 0u);

  auto missing = hive.open_current_user_key("Software\\Missing", 0, kRegistryKeyRead);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), kRegistryFileNotFound);
  auto locked = hive.open_current_user_key("Software\\Locked", 0, kRegistryKeyRead);
  ASSERT_FALSE(locked.ok());
  EXPECT_EQ(locked.error(), kRegistryAccessDenied);
  EXPECT_EQ(hive.opens().size(), 3u);
}

// install_registry returns the previously installed registry, which is none here. The default
// registry finds no keys.
TEST(SystemRegistry, LinuxHasNoKeys) {
  ASSERT_EQ(install_registry(nullptr), nullptr);
  auto key = registry().open_current_user_key("Software\\RegisteredApplications", 0, kRegistryKeyRead);
  ASSERT_FALSE(key.ok());
  EXPECT_EQ(key.error(), kRegistryFileNotFound);
}

// Once installed, the memory hive serves registry(). Removing it returns the hive and makes its
// key unreachable again.
TEST(SystemRegistry, InstalledRegistryIsUsedUntilRemoved) {
  MemoryRegistry hive;
  hive.add_key(kKey);
  install_registry(&hive);
  EXPECT_TRUE(registry().open_current_user_key(kKey, 0, kRegistryKeyRead).ok());
  EXPECT_EQ(install_registry(nullptr), &hive);
  EXPECT_FALSE(registry().open_current_user_key(kKey, 0, kRegistryKeyRead).ok());
}

}  // namespace
}  // namespace brenvo::platform
