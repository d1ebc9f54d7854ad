// The default-mail-app reads against the system's registry. The test writes the registration
// and the mailto choice under HKEY_CURRENT_USER and removes them again; it runs in wine's fresh
// prefix only, since on Windows it would change the user's real mailto choice. The Settings page
// goes to a stand-in opener.

#include "commands/mail_app.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/opener.h"
#include "windows/scratch_folder.h"

namespace brenvo::commands {
namespace {

const wchar_t* const kRegistered = L"Software\\RegisteredApplications";
// kLatest and kChoice both lie below this key, so removing its tree clears both places a choice
// can come from.
const wchar_t* const kMailto = L"Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations\\mailto";
const wchar_t* const kLatest =
    L"Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations\\mailto\\UserChoiceLatest\\ProgId";
const wchar_t* const kChoice =
    L"Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations\\mailto\\UserChoice";

// Records every target in call order, then succeeds unless refusal holds text, in which case it
// fails with exactly that text.
class RecordingOpener : public platform::SystemOpener {
 public:
  Status open(std::string_view target) override {
    targets.emplace_back(target);
    if (refusal.empty()) return {};
    return fail(refusal);
  }
  std::vector<std::string> targets;
  std::string refusal;
};

// Each test runs only inside wine. SetUp clears the keys first, so values left by an earlier run
// cannot decide a result. It then installs opener_ and keeps the previous opener so TearDown can
// put it back.
class SystemMailApp : public testing::Test {
 protected:
  void SetUp() override {
    if (!test::running_under_wine())
      GTEST_SKIP() << "writes this user's mailto choice: runs in wine's own prefix only";
    remove_all();
    previous_ = platform::install_system_opener(&opener_);
  }
  // gtest runs TearDown even after SetUp skipped, so the same check keeps it from installing a
  // null opener and deleting this user's real keys on Windows.
  void TearDown() override {
    if (!test::running_under_wine()) return;
    platform::install_system_opener(previous_);
    remove_all();
  }

  // Only the "Brenvo HQ" value is deleted from the registered-applications key, because other
  // values there are not the test's. Return codes are ignored, so clearing works whether or not
  // anything exists.
  static void remove_all() {
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, kRegistered, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
      ::RegDeleteValueW(key, L"Brenvo HQ");
      ::RegCloseKey(key);
    }
    ::RegDeleteTreeW(HKEY_CURRENT_USER, kMailto);
    ::RegDeleteKeyW(HKEY_CURRENT_USER, kMailto);
  }

  // The bytes written are units.size() × 2 and nothing more, so any terminating NUL must already
  // be in units. ASSERT_EQ here ends only this helper, not the calling test.
  static void set_text(const wchar_t* path, const wchar_t* name, std::wstring units, DWORD type = REG_SZ) {
    HKEY key = nullptr;
    ASSERT_EQ(
        ::RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    EXPECT_EQ(::RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(units.data()),
                               static_cast<DWORD>(units.size() * sizeof(wchar_t))),
              ERROR_SUCCESS);
    ::RegCloseKey(key);
  }
  // Gives a value that is a number rather than text, to check that a non-text type is refused.
  static void set_dword(const wchar_t* path, const wchar_t* name, DWORD value) {
    HKEY key = nullptr;
    ASSERT_EQ(
        ::RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    EXPECT_EQ(::RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value),
              ERROR_SUCCESS);
    ::RegCloseKey(key);
  }
  static void register_app() {
    set_text(kRegistered, L"Brenvo HQ", terminated(L"Software\\Clients\\Mail\\Brenvo HQ\\Capabilities"));
  }
  // Appending L'\0' makes the terminator part of the count: "abc" becomes 4 units, written as 8
  // bytes.
  static std::wstring terminated(const wchar_t* text) { return std::wstring(text) + L'\0'; }

  RecordingOpener opener_;
  platform::SystemOpener* previous_ = nullptr;
};

TEST_F(SystemMailApp, RegistrationValue) {
  EXPECT_FALSE(is_registered_mail_app());  // no value (and in a fresh prefix no key either)

  struct Case {
    const char* what;
    std::wstring units;
    DWORD type;
    bool registered;
  };
  // Each case overwrites the same value. Plain and unexpanded text count as registered, but empty
  // text, only NULs, a multi-string and a high surrogate with no low surrogate after it do not.
  const Case cases[] = {
      {"text", terminated(L"Software\\Clients\\Mail\\Brenvo HQ\\Capabilities"), REG_SZ, true},
      {"unexpanded reference", terminated(L"%APPDATA%\\Brenvo"), REG_EXPAND_SZ, true},
      {"empty", std::wstring(L"\0", 1), REG_SZ, false},
      {"only NULs", std::wstring(L"\0\0\0", 3), REG_SZ, false},
      {"multi-string", std::wstring(L"Brenvo HQ\0\0", 11), REG_MULTI_SZ, false},
      {"unpaired surrogate", std::wstring(L"ab\xD800\0", 4), REG_SZ, false},
  };
  for (const auto& c : cases) {
    set_text(kRegistered, L"Brenvo HQ", c.units, c.type);
    EXPECT_EQ(is_registered_mail_app(), c.registered) << c.what;
  }
  // Overwriting the text with a REG_DWORD must turn the registration off again.
  set_dword(kRegistered, L"Brenvo HQ", 1);
  EXPECT_FALSE(is_registered_mail_app()) << "number";
}

TEST_F(SystemMailApp, CurrentChoice) {
  struct Case {
    const char* what;
    const wchar_t* latest;  // nullptr: no UserChoiceLatest\ProgId key
    const wchar_t* choice;  // nullptr: no UserChoice key
    bool is_default;
  };
  // Matching ignores case and must be exact, so a trailing space or an extra character fails. A
  // non-empty UserChoiceLatest value decides, even against a matching UserChoice. An empty one
  // falls back to UserChoice.
  const Case cases[] = {
      {"no choice at all", nullptr, nullptr, false},
      {"newer location, in capitals", L"BRENVOHQ.MAILTO", nullptr, true},
      {"older location only", nullptr, L"brenvohq.mailto", true},
      {"newer location empty", L"", L"brenvohq.mailto", true},
      {"newer location another app", L"Other.Mail", L"brenvohq.mailto", false},
      {"trailing space", L"brenvohq.mailto ", nullptr, false},
      {"longer text", L"brenvohq.mailto2", nullptr, false},
  };
  for (const auto& c : cases) {
    // Each case starts from an empty mailto tree, so keys from the previous case cannot leak into
    // it.
    remove_all();
    if (c.latest) set_text(kLatest, L"ProgId", terminated(c.latest));
    if (c.choice) set_text(kChoice, L"ProgId", terminated(c.choice));
    const MailAppStatus status = read_mail_app_status();
    EXPECT_EQ(status.isDefault, c.is_default) << c.what;
    // Nothing is registered in this test, so the status must never claim support, whatever the
    // choice says.
    EXPECT_FALSE(status.supported) << c.what;  // chosen but not registered
    EXPECT_TRUE(status.opensSystemSettings) << c.what;
  }
  // Trailing NULs are no part of the text.
  remove_all();
  // 15 characters followed by 3 NULs make 18 units.
  set_text(kChoice, L"ProgId", std::wstring(L"brenvohq.mailto\0\0\0", 18));
  EXPECT_TRUE(read_mail_app_status().isDefault);
}

TEST_F(SystemMailApp, SettingsPageOpensOnlyForARegisteredInstall) {
  // Without a registration the call fails before reaching the opener, so no target is recorded.
  auto refused = open_default_apps_settings();
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "This install did not register Brenvo HQ as an email app");
  EXPECT_TRUE(opener_.targets.empty());

  // Once registered, exactly one target is opened, with the space in the app name written as %20.
  register_app();
  ASSERT_TRUE(open_default_apps_settings().ok());
  EXPECT_EQ(opener_.targets,
            std::vector<std::string>{"ms-settings:defaultapps?registeredAppUser=Brenvo%20HQ"});
  EXPECT_TRUE(read_mail_app_status().supported);

  // An opener failure is not replaced by other text; its message is wrapped inside the Settings
  // error.
  opener_.refusal =
      "No application is associated with the specified file for this operation. (os error 1155)";
  const auto failed = open_default_apps_settings();
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "Could not open Windows Settings (" + opener_.refusal + ")");
}

}  // namespace
}  // namespace brenvo::commands
