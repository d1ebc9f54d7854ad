#include "shell/qt/desktop_services/deep_links.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "fake_shell.h"
#include "qt_test_support.h"

namespace brenvo::shell::qt {
namespace {

using brenvo::testing::FakeApp;
using brenvo::testing::EnvGuard;
using brenvo::testing::TempFolder;
using namespace std::chrono_literals;

const std::vector<std::string> kBrenvo = {"brenvo"};

TEST(DeepLinks, CurrentUrlsAreTheLaunchArgumentsOfAConfiguredScheme) {
  FakeApp app;
  DeepLinks links(app, kBrenvo,
                  {"brenvo://program-name", "brenvo://oauth-complete?code=1", "https://brenvohq.com/",
                   "BRENVO:open", "mailto:a@b.c", "not a url", "brenvox://a", "--flag"},
                  "/usr/bin/brenvo");
  auto urls = links.current_urls();
  ASSERT_TRUE(urls.ok());
  ASSERT_TRUE(urls->has_value());
  // The program name is never a link; schemes compare in lower case; texts are serialised.
  EXPECT_EQ(**urls, (std::vector<std::string>{"brenvo://oauth-complete?code=1", "brenvo:open"}));

  DeepLinks none(app, kBrenvo, {"brenvo", "mailto:a@b.c"}, "/usr/bin/brenvo");
  auto nothing = none.current_urls();
  ASSERT_TRUE(nothing.ok());
  EXPECT_FALSE(nothing->has_value());
}

TEST(DeepLinks, LaterArgumentsAreRecordedAndAnnouncedAsAJsonList) {
  FakeApp app;
  std::vector<std::string> payloads;
  app.listen_app_event(kDeepLinkEvent, [&](const std::string& payload) { payloads.push_back(payload); });
  DeepLinks links(app, kBrenvo, {"brenvo"}, "/usr/bin/brenvo");

  links.handle_cli_arguments({"brenvo", "--minimized", "mailto:a@b.c"});
  app.drain();
  EXPECT_TRUE(payloads.empty()) << "no URL of the scheme: no event";

  links.handle_cli_arguments({"brenvo", "brenvo://oauth-complete", "x", "brenvo:two \"quoted\""});
  app.drain();
  ASSERT_EQ(payloads.size(), 1u);
  // Written as JSON strings: the quotes of the opaque path are escaped.
  EXPECT_EQ(payloads[0], R"(["brenvo://oauth-complete","brenvo:two \"quoted\""])");
  auto urls = links.current_urls();
  ASSERT_TRUE(urls.ok() && urls->has_value());
  EXPECT_EQ(urls->value().size(), 2u);

  const Answer answer = to_answer(current_links_answer(links));
  ASSERT_TRUE(answer.ok);
  EXPECT_EQ(answer.body, payloads[0]);
}

TEST(DeepLinks, ALaunchWithoutLinksAnswersNull) {
  FakeApp app;
  DeepLinks links(app, kBrenvo, {"brenvo"}, "/usr/bin/brenvo");
  const Answer current = to_answer(current_links_answer(links));
  EXPECT_TRUE(current.ok);
  EXPECT_EQ(current.body, "null");
}

TEST(DeepLinks, SchemesComeFromThePluginSettings) {
  const std::map<std::string, nlohmann::json> settings = {
      {"deep-link", {{"desktop", {{"schemes", {"brenvo", "Other", "bad scheme", 7, "x\ny"}}}}}}};
  EXPECT_EQ(deep_link_schemes(settings), (std::vector<std::string>{"brenvo", "other"}));
  EXPECT_TRUE(deep_link_schemes({}).empty());
  EXPECT_TRUE(deep_link_schemes({{"deep-link", {{"desktop", {"brenvo"}}}}}).empty());
}

TEST(DesktopEntry, ExecQuotesTheProgramPath) {
  const struct {
    std::string path;
    std::string exec;
  } cases[] = {
      {"/usr/bin/brenvo", R"("/usr/bin/brenvo")"},
      {"/opt/My Apps/brenvo", R"("/opt/My Apps/brenvo")"},
      // Quoted-argument escapes, then the string escape of every backslash.
      {R"(/o/"q"/$v/`c`/b\s/100%)", R"("/o/\\"q\\"/\\$v/\\`c\\`/b\\\\s/100%%")"},
  };
  for (const auto& c : cases) {
    auto exec = desktop_exec_argument(c.path);
    ASSERT_TRUE(exec.ok()) << c.path;
    EXPECT_EQ(*exec, c.exec) << c.path;
  }
  EXPECT_FALSE(desktop_exec_argument("/bad/\x01").ok());
  EXPECT_FALSE(desktop_exec_argument("/bad/\xff").ok());
  EXPECT_FALSE(url_handler_desktop_entry("relative/brenvo", kBrenvo).ok());
}

class SchemeRegistration : public ::testing::Test {
 protected:
  // A stand-in for xdg-mime that writes down its arguments.
  void install_fake_xdg_mime() {
    ASSERT_EQ(::mkdir(bin_.c_str(), 0700), 0);
    const std::string tool = bin_ + "/xdg-mime";
    brenvo::testing::write_text(tool, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + record_ + ".part\"\nmv \"" +
                                          record_ + ".part\" \"" + record_ + "\"\n");
    ASSERT_EQ(::chmod(tool.c_str(), 0700), 0);
  }

  // A stand-in for xdg-mime that adds a line of its arguments to a log each time it runs.
  void install_logging_xdg_mime() {
    ASSERT_EQ(::mkdir(bin_.c_str(), 0700), 0);
    const std::string tool = bin_ + "/xdg-mime";
    brenvo::testing::write_text(tool, "#!/bin/sh\necho \"$*\" >> \"" + log_ + "\"\n");
    ASSERT_EQ(::chmod(tool.c_str(), 0700), 0);
  }
  std::vector<std::string> logged_runs() const {
    std::vector<std::string> lines;
    std::string line;
    for (const char c : brenvo::testing::read_text(log_)) {
      if (c != '\n') {
        line += c;
        continue;
      }
      lines.push_back(line);
      line.clear();
    }
    return lines;
  }
  // What xdg-mime leaves behind: the user's default for the scheme.
  void write_user_default(std::string_view desktop_id) {
    ::mkdir(folder_.file("config").c_str(), 0700);
    brenvo::testing::write_text(folder_.file("config/mimeapps.list"),
                                "[Default Applications]\nx-scheme-handler/brenvo=" + std::string(desktop_id) + ";\n");
  }
  ino_t entry_inode() const {
    struct stat info {};
    return ::stat(entry_.c_str(), &info) == 0 ? info.st_ino : 0;
  }

  TempFolder folder_;
  std::string bin_ = folder_.file("bin");
  std::string record_ = folder_.file("xdg-mime-args");
  std::string log_ = folder_.file("xdg-mime-log");
  std::string entry_ = folder_.file("data/applications/brenvo-url-handler.desktop");
  EnvGuard data_home_{"XDG_DATA_HOME", folder_.file("data")};
  // Not the machine's folders: an installed package there would change what is registered.
  EnvGuard data_dirs_{"XDG_DATA_DIRS", folder_.file("share")};
  EnvGuard config_home_{"XDG_CONFIG_HOME", folder_.file("config")};
  EnvGuard config_dirs_{"XDG_CONFIG_DIRS", folder_.file("etc")};
  EnvGuard desktop_{"XDG_CURRENT_DESKTOP", ""};
  EnvGuard path_{"PATH", bin_ + ":/usr/bin:/bin"};
};

TEST_F(SchemeRegistration, WritesTheDesktopEntryAndMakesItTheDefaultHandler) {
  install_fake_xdg_mime();
  FakeApp app;
  DeepLinks links(app, kBrenvo, {"brenvo"}, "/opt/Bren vo/brenvo");
  ASSERT_TRUE(links.register_schemes().ok());

  EXPECT_EQ(brenvo::testing::read_text(entry_),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Brenvo\n"
            "Exec=\"/opt/Bren vo/brenvo\" %u\n"
            "NoDisplay=true\n"
            "MimeType=x-scheme-handler/brenvo;\n");
  // The tool runs on its own; its arguments arrive when it has run.
  ASSERT_TRUE(brenvo::testing::pump_until([&] { return !brenvo::testing::read_text(record_).empty(); }, 5s));
  EXPECT_EQ(brenvo::testing::read_text(record_),
            "default\nbrenvo-url-handler.desktop\nx-scheme-handler/brenvo\n");
}

TEST_F(SchemeRegistration, AnInstalledProgramKeepsToItsPackageEntry) {
  install_fake_xdg_mime();
  ASSERT_EQ(::mkdir(folder_.file("share").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(folder_.file("share/applications").c_str(), 0700), 0);
  brenvo::testing::write_text(folder_.file("share/applications/brenvo.desktop"),
                              "[Desktop Entry]\nType=Application\nName=Brenvo\nExec=brenvo %u\n"
                              "MimeType=x-scheme-handler/mailto;x-scheme-handler/brenvo;\n");
  // What a run before the installation left behind.
  ASSERT_EQ(::mkdir(folder_.file("data").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(folder_.file("data/applications").c_str(), 0700), 0);
  brenvo::testing::write_text(entry_, "[Desktop Entry]\nType=Application\n");

  FakeApp app;
  DeepLinks links(app, kBrenvo, {"brenvo"}, "/usr/bin/brenvo");
  ASSERT_TRUE(links.register_schemes().ok());
  EXPECT_FALSE(std::filesystem::exists(entry_));
  ASSERT_TRUE(brenvo::testing::pump_until([&] { return !brenvo::testing::read_text(record_).empty(); }, 5s));
  EXPECT_EQ(brenvo::testing::read_text(record_), "default\nbrenvo.desktop\nx-scheme-handler/brenvo\n");

  // A scheme the package's entry does not declare still gets an entry of the program's own.
  DeepLinks more(app, {"brenvo", "brenvo-dev"}, {"brenvo"}, "/usr/bin/brenvo");
  ASSERT_TRUE(more.register_schemes().ok());
  EXPECT_NE(brenvo::testing::read_text(entry_).find(
                "MimeType=x-scheme-handler/brenvo;x-scheme-handler/brenvo-dev;\n"),
            std::string::npos);
}

// A start where the desktop already has the program as the handler writes nothing and starts
// nothing; one where the entry or the default differs does what is missing.
TEST_F(SchemeRegistration, NothingIsWrittenOrStartedWhenTheRegistrationIsCurrent) {
  install_logging_xdg_mime();
  FakeApp app;
  DeepLinks links(app, kBrenvo, {"brenvo"}, "/usr/bin/brenvo");
  ASSERT_TRUE(links.register_schemes().ok());
  ASSERT_TRUE(brenvo::testing::pump_until([&] { return logged_runs().size() == 1; }, 5s));
  write_user_default("brenvo-url-handler.desktop");
  const ino_t written = entry_inode();
  ASSERT_NE(written, 0u);

  ASSERT_TRUE(links.register_schemes().ok());
  EXPECT_EQ(entry_inode(), written) << "an entry with the same text was written again";

  // Another program became the default: only the default is set again.
  write_user_default("other-mail.desktop");
  DeepLinks again(app, kBrenvo, {"brenvo"}, "/usr/bin/brenvo");
  ASSERT_TRUE(again.register_schemes().ok());
  ASSERT_TRUE(brenvo::testing::pump_until([&] { return logged_runs().size() >= 2; }, 5s));
  EXPECT_EQ(entry_inode(), written);
  // The unchanged registration before it started nothing: its run would have come first.
  EXPECT_EQ(logged_runs(), (std::vector<std::string>{"default brenvo-url-handler.desktop x-scheme-handler/brenvo",
                                                     "default brenvo-url-handler.desktop x-scheme-handler/brenvo"}));

  // A program that moved gets its entry rewritten; the default already names it.
  write_user_default("brenvo-url-handler.desktop");
  DeepLinks moved(app, kBrenvo, {"brenvo"}, "/opt/brenvo/brenvo");
  ASSERT_TRUE(moved.register_schemes().ok());
  EXPECT_NE(brenvo::testing::read_text(entry_).find("Exec=\"/opt/brenvo/brenvo\" %u\n"), std::string::npos);
}

TEST_F(SchemeRegistration, WithoutXdgMimeTheEntryIsStillWritten) {
  FakeApp app;
  EnvGuard no_tools("PATH", bin_);
  DeepLinks links(app, kBrenvo, {"brenvo"}, "/usr/bin/brenvo");
  ASSERT_TRUE(links.register_schemes().ok());
  EXPECT_NE(brenvo::testing::read_text(entry_).find("Exec=\"/usr/bin/brenvo\" %u\n"), std::string::npos);
}

TEST_F(SchemeRegistration, DefaultsToTheRunningProgramAndFailsWhereItCannotWrite) {
  FakeApp app;
  DeepLinks links(app, kBrenvo, {"brenvo"});
  ASSERT_TRUE(links.register_schemes().ok());
  char self[4096] = {};
  ASSERT_GT(::readlink("/proc/self/exe", self, sizeof(self) - 1), 0);
  EXPECT_NE(brenvo::testing::read_text(entry_).find(std::string("Exec=\"") + self + "\" %u"),
            std::string::npos);

  // A file where the applications folder should be.
  EnvGuard blocked("XDG_DATA_HOME", folder_.file("blocked"));
  brenvo::testing::write_text(folder_.file("blocked"), "");
  EXPECT_FALSE(links.register_schemes().ok());
}

}  // namespace
}  // namespace brenvo::shell::qt
