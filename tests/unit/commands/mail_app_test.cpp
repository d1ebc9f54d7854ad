/*
 * Tests the Windows mail-app commands against an in-memory registry. The registration check reads
 * the program's value under RegisteredApplications. The status read also takes the current mailto
 * ProgId from the newer UserChoiceLatest location, falling back to the older UserChoice key.
 * Set-default refuses unless the program is registered; otherwise it opens the default-apps
 * settings page and answers the status. The fixture installs its hive and the registry-backed
 * mail-app system and restores the previous ones in TearDown; per-case tests install a fresh hive
 * for each case and reinstall the fixture's hive at the end.
 */
#include "commands/mail_app.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_runner.h"
#include "commands/commands.h"
#include "memory_registry.h"

namespace brenvo::commands {
namespace {

using platform::MemoryRegistry;
using platform::RegistryValueType;
using testing::error;
using testing::FakeApp;
using testing::kNoArgs;
using testing::ok;
using testing::run_command;

const std::string kRegistered = "Software\\RegisteredApplications";
// The newer location nests a ProgId key under UserChoiceLatest and keeps the id in a value of the
// same name; the older location keeps it directly under UserChoice.
const std::string kLatest =
    "Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations\\mailto\\UserChoiceLatest\\ProgId";
const std::string kChoice =
    "Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations\\mailto\\UserChoice";
// The page link carries the registered name percent-encoded, with the space as %20, as
// percent_encode_name produces it.
const std::string kSettings = "ms-settings:defaultapps?registeredAppUser=Brenvo%20HQ";

std::string status_json(bool supported, bool is_default) {
  // The third field, opensSystemSettings, is true in every answer this helper builds.
  return serialize_mail_app_status({supported, is_default, true});
}

class MailApp : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both installers return the object they replace, so TearDown can put back whatever was
    // installed before this test.
    previous_ = platform::install_registry(&hive_);
    previous_system_ = install_mail_app_system(&registry_mail_app_system());
  }
  void TearDown() override {
    platform::install_registry(previous_);
    install_mail_app_system(previous_system_);
  }
  shell::Answer status() {
    return run_command(app_, spawn_default_mail_app_status, "default_mail_app_status", kNoArgs);
  }
  shell::Answer set_default() {
    return run_command(app_, spawn_set_default_mail_app, "set_default_mail_app", kNoArgs);
  }
  void register_app() {
    // A non-empty text value under the program's name is the form RegistrationValue counts as
    // registered.
    hive_.set_text(kRegistered, "Brenvo HQ", u"Software\\Clients\\Mail\\Brenvo HQ\\Capabilities");
  }

  MemoryRegistry hive_;
  platform::Registry* previous_ = nullptr;
  MailAppSystem* previous_system_ = nullptr;
  FakeApp app_;
};

TEST_F(MailApp, StatusIsCompactJsonInFieldOrder) {
  EXPECT_EQ(serialize_mail_app_status({true, false, true}),
            R"({"supported":true,"isDefault":false,"opensSystemSettings":true})");
  EXPECT_EQ(serialize_mail_app_status({false, true, false}),
            R"({"supported":false,"isDefault":true,"opensSystemSettings":false})");
}

TEST_F(MailApp, RegistrationValue) {
  struct Case {
    const char* what;
    std::function<void(MemoryRegistry&)> store;
    bool supported;
  };
  // Only non-empty plain or expandable text counts. An empty string, a string of NULs, a number, a
  // multi-string, a value under another name, and a key that cannot be opened all read as not
  // registered.
  const std::vector<Case> cases = {
      {"no key", [](MemoryRegistry&) {}, false},
      {"key without the value", [](MemoryRegistry& h) { h.set_text(kRegistered, "Other App", u"x"); }, false},
      {"plain text", [](MemoryRegistry& h) { h.set_text(kRegistered, "Brenvo HQ", u"x"); }, true},
      {"empty", [](MemoryRegistry& h) { h.set_text(kRegistered, "Brenvo HQ", u""); }, false},
      {"only NULs",
       [](MemoryRegistry& h) { h.set_raw_text(kRegistered, "Brenvo HQ", std::u16string(3, u'\0')); }, false},
      {"number", [](MemoryRegistry& h) { h.set_dword(kRegistered, "Brenvo HQ", 1); }, false},
      {"multi-string", [](MemoryRegistry& h) { h.set_multi_text(kRegistered, "Brenvo HQ", {u"x"}); }, false},
      {"expandable",
       [](MemoryRegistry& h) {
         h.set_text(kRegistered, "Brenvo HQ", u"%LOCALAPPDATA%\\Brenvo", RegistryValueType::ExpandString);
       },
       true},
      {"access denied",
       [](MemoryRegistry& h) {
         h.set_text(kRegistered, "Brenvo HQ", u"x");
         h.deny_access(kRegistered);
       },
       false},
  };
  for (const auto& c : cases) {
    MemoryRegistry hive;
    c.store(hive);
    platform::install_registry(&hive);
    EXPECT_EQ(is_registered_mail_app(), c.supported) << c.what;
    // Every key the check opens must be closed again, whether it succeeds or fails, and each open
    // uses the same access mask with no options.
    EXPECT_EQ(hive.open_key_count(), 0u) << c.what;
    for (const auto& open : hive.opens()) {
      EXPECT_EQ(open.options, 0u);
      EXPECT_EQ(open.access, 0x20019u);
    }
  }
  platform::install_registry(&hive_);
}

TEST_F(MailApp, CurrentChoice) {
  struct Case {
    const char* what;
    std::optional<std::u16string> latest;  // none: the key is missing
    std::optional<std::u16string> choice;
    bool is_default;
  };
  const std::vector<Case> cases = {
      {"nothing chosen", std::nullopt, std::nullopt, false},
      {"newer location", u"brenvohq.mailto", std::nullopt, true},
      {"capitals fold", u"BrenvoHQ.MAILTO", std::nullopt, true},
      {"older location when the newer key is missing", std::nullopt, u"brenvohq.mailto", true},
      {"older location when the newer value is empty", u"", u"brenvohq.mailto", true},
      {"newer location wins with another app", u"Thunderbird.Url.mailto", u"brenvohq.mailto", false},
      {"trailing NULs are ignored", std::u16string(u"brenvohq.mailto\0\0", 17), std::nullopt, true},
      {"trailing space is not", u"brenvohq.mailto ", std::nullopt, false},
      {"longer text", u"brenvohq.mailto2", std::nullopt, false},
      {"prefix", u"brenvohq.mail", std::nullopt, false},
      {"only ASCII folds", u"brenvohq.mailto\u0130", std::nullopt, false},
  };
  for (const auto& c : cases) {
    MemoryRegistry hive;
    if (c.latest) hive.set_raw_text(kLatest, "ProgId", *c.latest);
    if (c.choice) hive.set_text(kChoice, "ProgId", *c.choice);
    platform::install_registry(&hive);
    const auto status = read_mail_app_status();
    EXPECT_EQ(status.isDefault, c.is_default) << c.what;
    EXPECT_FALSE(status.supported) << c.what;  // independent of the choice
    EXPECT_TRUE(status.opensSystemSettings);
    EXPECT_EQ(hive.open_key_count(), 0u) << c.what;
  }
  platform::install_registry(&hive_);
}

// Once the newer location holds a choice, the older key is never opened. The recorded opens are
// exactly the registration check and the newer key, in that order.
TEST_F(MailApp, NewerLocationWithAChoiceLeavesTheOlderOneUnread) {
  hive_.set_text(kLatest, "ProgId", u"brenvohq.mailto");
  hive_.set_text(kChoice, "ProgId", u"brenvohq.mailto");
  read_mail_app_status();
  std::vector<std::string> opened;
  for (const auto& open : hive_.opens()) opened.push_back(open.path);
  EXPECT_EQ(opened, (std::vector<std::string>{kRegistered, kLatest}));
}

TEST_F(MailApp, StatusCommandNeverFails) {
  // With an empty registry the command still answers ok, with both flags false.
  EXPECT_EQ(status(), ok(status_json(false, false)));
  register_app();
  hive_.set_text(kChoice, "ProgId", u"brenvohq.mailto");
  EXPECT_EQ(status(), ok(status_json(true, true)));
}

TEST_F(MailApp, SetDefaultRefusesWhenNotRegistered) {
  hive_.set_text(kChoice, "ProgId", u"brenvohq.mailto");
  // The refusal comes before the opener is asked, so nothing opens, even though the choice already
  // names the program.
  EXPECT_EQ(set_default(), error("This install did not register Brenvo HQ as an email app"));
  EXPECT_TRUE(app_.opener().opened().empty());
}

TEST_F(MailApp, SetDefaultOpensSettingsAndAnswersTheStatusOfBefore) {
  register_app();
  hive_.set_text(kChoice, "ProgId", u"Outlook.URL.mailto.15");
  // The choice still names another app, so the answer reports isDefault false; the opener receives
  // only the settings link.
  EXPECT_EQ(set_default(), ok(status_json(true, false)));
  EXPECT_EQ(app_.opener().opened(), std::vector<std::string>{kSettings});
  // The registration test runs once before opening and once more for the answer.
  std::size_t registration_reads = 0;
  // Each bool adds 0 or 1, counting the opens of the registration key.
  for (const auto& open : hive_.opens()) registration_reads += open.path == kRegistered;
  EXPECT_EQ(registration_reads, 2u);
}

TEST_F(MailApp, SetDefaultWrapsTheOpenerFailure) {
  register_app();
  // The opener's message is kept, in parentheses, after the command's own text.
  app_.opener().fail_with("No application is registered as handling this file");
  EXPECT_EQ(set_default(),
            error("Could not open Windows Settings (No application is registered as handling this file)"));
}

TEST(MailAppOnLinux, TheRegistryStandInReadsAsNotRegistered) {
  // A null result shows that no registry was installed. With none, the registry-backed system
  // reads as not registered: status answers both flags false, and set-default refuses without
  // opening anything.
  ASSERT_EQ(platform::install_registry(nullptr), nullptr);
  MailAppSystem* previous = install_mail_app_system(&registry_mail_app_system());
  FakeApp app;
  EXPECT_EQ(run_command(app, spawn_default_mail_app_status, "default_mail_app_status", kNoArgs),
            ok(R"({"supported":false,"isDefault":false,"opensSystemSettings":true})"));
  EXPECT_EQ(run_command(app, spawn_set_default_mail_app, "set_default_mail_app", kNoArgs),
            error("This install did not register Brenvo HQ as an email app"));
  EXPECT_TRUE(app.opener().opened().empty());
  install_mail_app_system(previous);
}

TEST(PercentEncodeName, KeepsOnlyUnreservedBytes) {
  // Only unreserved bytes survive: letters, digits and "-._~". Every other byte becomes %XX with
  // capital hex digits, including each byte of a multi-byte character, so one accented letter
  // gives two escapes.
  EXPECT_EQ(percent_encode_name("Brenvo HQ"), "Brenvo%20HQ");
  EXPECT_EQ(percent_encode_name("a-b.c_d~e"), "a-b.c_d~e");
  EXPECT_EQ(percent_encode_name("&=/\xC3\xA9"), "%26%3D%2F%C3%A9");
}

}  // namespace
}  // namespace brenvo::commands
