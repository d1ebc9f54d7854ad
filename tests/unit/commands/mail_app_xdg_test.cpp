// The mail-app commands on an XDG desktop: the program's installed entry, the mailto default and
// the desktop's settings tool, in a home, system folders and PATH of the test's own.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "command_runner.h"
#include "commands/commands.h"
#include "commands/mail_app.h"

namespace brenvo::commands {
namespace {

namespace fs = std::filesystem;
using testing::error;
using testing::FakeApp;
using testing::kNoArgs;
using testing::ok;
using testing::run_command;

// Written as brenvo.desktop under the system data folder, this makes the program read as
// registered; its MimeType line lists the mailto scheme handler.
constexpr const char* kInstalledEntry =
    "[Desktop Entry]\nType=Application\nName=Brenvo\nExec=brenvo %u\n"
    "MimeType=x-scheme-handler/mailto;x-scheme-handler/brenvo;\n";

class MailAppOnXdg : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the XXXXXX in place, so the pattern must be a writable array. HOME, every
    // XDG variable and PATH then point inside that root, so only files the test writes are read or
    // changed.
    char pattern[] = "/tmp/brenvo-mail-xdg-XXXXXX";
    root_ = ::mkdtemp(pattern);
    set("HOME", root_ / "home");
    set("XDG_CONFIG_HOME", root_ / "config");
    set("XDG_CONFIG_DIRS", root_ / "etc");
    set("XDG_DATA_HOME", root_ / "data");
    set("XDG_DATA_DIRS", root_ / "share");
    set("XDG_CURRENT_DESKTOP", "XFCE");
    set("PATH", root_ / "bin");
    // Swaps in the XDG mail-app system. TearDown restores the previous one before deleting the
    // root.
    previous_ = install_mail_app_system(&xdg_mail_app_system());
  }
  void TearDown() override {
    install_mail_app_system(previous_);
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  void set(const char* name, const fs::path& value) { env_.set(name, value.string()); }
  void write(const std::string& relative, const std::string& text) {
    fs::create_directories((root_ / relative).parent_path());
    // Binary mode writes the text byte for byte, so the files hold exactly the "\n" line ends the
    // tests compare against.
    std::ofstream(root_ / relative, std::ios::binary) << text;
  }
  void install_settings_tool() {
    const fs::path record = root_ / "settings-opened";
    // The script only touches a record file, so a test can tell it ran without starting a real
    // program; owner_all makes it executable.
    write("bin/xfce4-mime-settings", "#!/bin/sh\n/usr/bin/touch '" + record.string() + "'\n");
    fs::permissions(root_ / "bin/xfce4-mime-settings", fs::perms::owner_all);
  }
  bool settings_opened() {
    // Polls for the record file up to 500 times at 10 ms, about five seconds in all, since the
    // tool may finish after the command has answered.
    for (int i = 0; i < 500; ++i) {
      if (fs::exists(root_ / "settings-opened")) return true;
      ::usleep(10000);
    }
    return false;
  }
  shell::Answer status() {
    return run_command(app_, spawn_default_mail_app_status, "default_mail_app_status", kNoArgs);
  }
  shell::Answer set_default() {
    return run_command(app_, spawn_set_default_mail_app, "set_default_mail_app", kNoArgs);
  }

  fs::path root_;
  brenvo::testing::EnvScope env_;
  MailAppSystem* previous_ = nullptr;
  FakeApp app_;
};

TEST_F(MailAppOnXdg, NotInstalledReadsAsNotRegisteredAndRefuses) {
  install_settings_tool();
  // A mimeapps.list naming brenvo.desktop is not enough. Without the installed entry the program
  // reads as not registered, and the settings tool is never started.
  write("config/mimeapps.list", "[Default Applications]\nx-scheme-handler/mailto=brenvo.desktop\n");
  EXPECT_EQ(status(), ok(R"({"supported":false,"isDefault":false,"opensSystemSettings":true})"));
  EXPECT_EQ(set_default(), error("This install did not register Brenvo HQ as an email app"));
  EXPECT_FALSE(fs::exists(root_ / "settings-opened"));
}

TEST_F(MailAppOnXdg, InstalledEntryAndTheChoiceAreReadAfreshOnEveryCall) {
  write("share/applications/brenvo.desktop", kInstalledEntry);
  write("share/applications/other.desktop",
        "[Desktop Entry]\nType=Application\nMimeType=x-scheme-handler/mailto;\n");
  write("config/mimeapps.list", "[Default Applications]\nx-scheme-handler/mailto=other.desktop\n");
  EXPECT_EQ(status(), ok(R"({"supported":true,"isDefault":false,"opensSystemSettings":true})"));
  // The user chooses the program in the desktop's settings.
  write("config/mimeapps.list", "[Default Applications]\nx-scheme-handler/mailto=brenvo.desktop;\n");
  EXPECT_EQ(status(), ok(R"({"supported":true,"isDefault":true,"opensSystemSettings":true})"));
}

TEST_F(MailAppOnXdg, SetDefaultStartsTheDesktopsSettingsTool) {
  write("share/applications/brenvo.desktop", kInstalledEntry);
  install_settings_tool();
  EXPECT_EQ(set_default(), ok(R"({"supported":true,"isDefault":true,"opensSystemSettings":true})"));
  EXPECT_TRUE(settings_opened());
  // The tool is started directly, so its effect is checked through the record file rather than the
  // opener.
  EXPECT_TRUE(app_.opener().opened().empty());  // a program of its own, not a target for the opener
}

// The freedesktop rules let a program make itself the default; with no settings tool to hand
// the choice to, the program does, and the answer already shows it.
TEST_F(MailAppOnXdg, WithoutASettingsToolTheProgramBecomesTheUsersDefault) {
  write("share/applications/brenvo.desktop", kInstalledEntry);
  write("share/applications/other.desktop",
        "[Desktop Entry]\nType=Application\nMimeType=x-scheme-handler/mailto;\n");
  const std::string list =
      "# the user's own\n[Default "
      "Applications]\ntext/html=web.desktop\nx-scheme-handler/mailto=other.desktop\n"
      "[Added Associations]\ntext/plain=t.desktop;\n";
  write("config/mimeapps.list", list);
  EXPECT_EQ(status(), ok(R"({"supported":true,"isDefault":false,"opensSystemSettings":true})"));
  // The program's entry is put first in the existing mailto list, with other.desktop kept after
  // it. The comment, the other keys and the other section stay as they were.
  EXPECT_EQ(set_default(), ok(R"({"supported":true,"isDefault":true,"opensSystemSettings":true})"));
  EXPECT_EQ(
      testing::read_file(root_ / "config/mimeapps.list"),
      "# the user's own\n[Default Applications]\ntext/html=web.desktop\n"
      "x-scheme-handler/mailto=brenvo.desktop;other.desktop;\n[Added Associations]\ntext/plain=t.desktop;\n");
  EXPECT_EQ(status(), ok(R"({"supported":true,"isDefault":true,"opensSystemSettings":true})"));
  EXPECT_TRUE(app_.opener().opened().empty());
}

TEST_F(MailAppOnXdg, FailuresSayWhatWentWrongAndNameNoWindowsSettings) {
  write("share/applications/brenvo.desktop", kInstalledEntry);
  // A directory at mimeapps.list's path makes the write fail, and the error names that path.
  fs::create_directories(root_ / "config/mimeapps.list");
  const auto unwritable = set_default();
  EXPECT_EQ(unwritable, error("Could not make Brenvo HQ the default email app (" +
                              (root_ / "config/mimeapps.list").string() + " is not a regular file)"));

  // A settings tool that is installed but cannot start.
  write("bin/xfce4-mime-settings", "#!/nonexistent/interpreter\n");
  fs::permissions(root_ / "bin/xfce4-mime-settings", fs::perms::owner_all);
  const auto unstarted = set_default();
  EXPECT_FALSE(unstarted.ok);
  EXPECT_TRUE(unstarted.body.starts_with("Could not open the desktop's default applications settings ("))
      << unstarted.body;
  EXPECT_TRUE(fs::is_directory(root_ / "config/mimeapps.list"));
}
}  // namespace
}  // namespace brenvo::commands
