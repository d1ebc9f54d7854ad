/*
 * Tests the XDG side of choosing a mail handler. It covers parsing key files and list values,
 * working out config and data folders from an XdgEnvironment, and finding the installed entry and
 * the mailto default across mimeapps.list files. It also covers rewriting a list so a given id
 * comes first, and picking and starting a desktop's default-apps tool. XdgTree makes a throwaway
 * folder under the temp directory and points every XdgEnvironment folder into it, so each test
 * sees only the files it wrote. Lookups and writes take that environment as a plain argument,
 * which is why a test can change the desktop or PATH between calls.
 */
#include "platform/posix/xdg/mime_apps.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/posix/xdg/default_apps_settings.h"
#include "platform/posix/xdg/key_file.h"
#include "platform/posix/xdg/mime_apps_write.h"
#include "platform/process.h"

namespace brenvo::platform::xdg {
namespace {

namespace fs = std::filesystem;

// The MIME type key used as both the lookup key and the key written, in every test below.
constexpr const char* kMailto = "x-scheme-handler/mailto";
// A well-formed application entry whose MimeType list declares mailto, so under the program's id
// it counts as registered.
constexpr const char* kEntryWithMailto =
    "[Desktop Entry]\nType=Application\nName=Brenvo\nExec=brenvo %u\n"
    "MimeType=x-scheme-handler/mailto;x-scheme-handler/brenvo;\n";
// A second entry that also declares mailto, used as the competing handler a list can name instead.
constexpr const char* kOtherMailer =
    "[Desktop Entry]\nType=Application\nName=Other\nMimeType=x-scheme-handler/mailto;\n";
// An entry with the group and type but no mailto in its MimeType list: it exists yet does not
// register.
constexpr const char* kWithoutMailto =
    "[Desktop Entry]\nType=Application\nName=Brenvo\nMimeType=x-scheme-handler/brenvo;\n";

// A temporary tree standing for a home, its config and data folders and two system folders of each.
class XdgTree {
 public:
  // mkdtemp fills in the XXXXXX in place, which is why it gets the string's own writable buffer.
  // The two-folder lists are colon-separated and ordered, so etc1 and share1 are searched before
  // etc2 and share2.
  XdgTree() {
    std::string pattern = (fs::temp_directory_path() / "brenvo-xdg-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    env.home = root_ + "/home";
    env.config_home = root_ + "/config";
    env.config_dirs = root_ + "/etc1:" + root_ + "/etc2";
    env.data_home = root_ + "/data";
    env.data_dirs = root_ + "/share1:" + root_ + "/share2";
  }
  // The error_code overload keeps a failed removal from throwing out of a destructor.
  ~XdgTree() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  // Copying is deleted so two objects never both remove the same root.
  XdgTree(const XdgTree&) = delete;
  XdgTree& operator=(const XdgTree&) = delete;

  // `relative` below the root, its folders made.
  void write(const std::string& relative, const std::string& text) const {
    // Binary mode writes the text byte for byte, so \r\n line breaks in a case reach the file
    // unchanged. The temporary stream closes at the end of the statement, so the file is complete
    // before any lookup.
    const fs::path path = fs::path(root_) / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  // The shebang lets the script be run directly. owner_all replaces the permissions, making the
  // file executable for its owner only, so a PATH search finds a runnable program.
  void write_program(const std::string& relative, const std::string& script) const {
    write(relative, "#!/bin/sh\n" + script);
    fs::permissions(fs::path(root_) / relative, fs::perms::owner_all);
  }
  // Only joins strings; nothing is created.
  std::string path(const std::string& relative) const { return root_ + "/" + relative; }

  // Public so tests can set the desktop or PATH after construction and before calling a lookup.
  XdgEnvironment env;

 private:
  std::string root_;
};

// A line before any group is not found under the empty group name. Spaces around key and value are
// trimmed. The unclosed "[Broken" header does not swallow what follows, and a repeated group name
// still yields its keys. value returns the raw text with escapes intact. split_list_value splits
// on unescaped ';', turns "\;" into ';' and "\s" into a space, and drops empty items. So
// "a;b\;c;;\s" gives three items.
TEST(KeyFile, GroupsKeysAndListValues) {
  const KeyFile file = KeyFile::parse(
      "# comment\nstray=1\n[Default Applications]\n x-scheme-handler/mailto = a.desktop;b\\;c.desktop;;\n"
      "[Broken\n[Default Applications]\ntext/plain=t.desktop\n");
  EXPECT_FALSE(file.value("", "stray"));
  EXPECT_EQ(file.value("Default Applications", "x-scheme-handler/mailto"), "a.desktop;b\\;c.desktop;;");
  EXPECT_EQ(file.value("Default Applications", "text/plain"), "t.desktop");
  EXPECT_EQ(split_list_value("a.desktop;b\\;c.desktop;;\\s"),
            (std::vector<std::string>{"a.desktop", "b;c.desktop", " "}));
}

// With only home set, each folder falls back to its default under home or the fixed system
// folders.
TEST(XdgFolders, DefaultsAndInvalidEntries) {
  XdgEnvironment env;
  env.home = "/home/u";
  EXPECT_EQ(config_home(env), "/home/u/.config");
  EXPECT_EQ(config_dirs(env), std::vector<std::string>{"/etc/xdg"});
  EXPECT_EQ(data_home(env), "/home/u/.local/share");
  EXPECT_EQ(data_dirs(env), (std::vector<std::string>{"/usr/local/share", "/usr/share"}));
  // A relative config_home is ignored and the default is used, as the next check shows.
  env.config_home = "relative/config";
  // The relative entry and the empty entry between the colons are dropped, leaving two data
  // folders. Each folder then gets /applications after data_home.
  env.data_dirs = "relative:/opt/share::/usr/share";
  env.current_desktop = "ubuntu:GNOME::../x";
  EXPECT_EQ(config_home(env), "/home/u/.config");
  EXPECT_EQ(application_folders(env),
            (std::vector<std::string>{"/home/u/.local/share/applications", "/opt/share/applications",
                                      "/usr/share/applications"}));
  // The desktop list is split on ':' and lowercased. The empty item and the "../x" item are
  // dropped, giving {"ubuntu", "gnome"}.
  EXPECT_EQ(current_desktops(env), (std::vector<std::string>{"ubuntu", "gnome"}));
  env.current_desktop = "KDE";
  env.config_dirs = "/etc/xdg";
  env.data_dirs = "/usr/share";
  // Paths come in folder order: config home, config dirs, data home's applications, then each data
  // dir's applications. Within each folder, the desktop's own list comes before the plain one.
  EXPECT_EQ(
      mimeapps_list_paths(env),
      (std::vector<std::string>{
          "/home/u/.config/kde-mimeapps.list", "/home/u/.config/mimeapps.list", "/etc/xdg/kde-mimeapps.list",
          "/etc/xdg/mimeapps.list", "/home/u/.local/share/applications/kde-mimeapps.list",
          "/home/u/.local/share/applications/mimeapps.list", "/usr/share/applications/kde-mimeapps.list",
          "/usr/share/applications/mimeapps.list"}));
}

// The registration (the program's entry declares mailto) and the mailto default, case by case.
TEST(MimeApps, RegistrationAndDefaultHandler) {
  using Files = std::map<std::string, std::string>;
  // registered is whether the program's installed entry exists and declares mailto; handler is
  // what default_application should return.
  struct Case {
    const char* what;
    Files files;
    std::string desktop;  // XDG_CURRENT_DESKTOP
    bool registered;
    std::optional<std::string> handler;
  };
  // A user entry masks a system one with the same id, and Hidden=true removes it. A file without
  // the entry group is no entry. Lists are read in mimeapps_list_paths order. Within a default
  // value, the first id that resolves to an installed entry wins; otherwise the search moves on to
  // the next list. Removed Associations in an earlier list cancel a later list's default. With no
  // usable default, an installed entry for the type is chosen, and Added Associations count before
  // an entry's own MimeType. Dashes in an id may name subfolders, so vendor-mail.desktop resolves
  // to vendor/mail.desktop.
  const std::vector<Case> cases = {
      {"nothing installed", {}, "", false, std::nullopt},
      {"entry without mailto",
       {{"share2/applications/brenvo.desktop", kWithoutMailto}},
       "",
       false,
       std::nullopt},
      {"entry in the data dirs, no list: the installed entry handles it",
       {{"share2/applications/brenvo.desktop", kEntryWithMailto}},
       "",
       true,
       "brenvo.desktop"},
      {"a user entry without mailto masks the installed one",
       {{"data/applications/brenvo.desktop", kWithoutMailto},
        {"share1/applications/brenvo.desktop", kEntryWithMailto}},
       "",
       false,
       std::nullopt},
      {"a hidden user entry uninstalls it",
       {{"data/applications/brenvo.desktop", "[Desktop Entry]\nHidden=true\n"},
        {"share1/applications/brenvo.desktop", kEntryWithMailto}},
       "",
       false,
       std::nullopt},
      {"a file without the entry group is no entry",
       {{"share1/applications/brenvo.desktop", "MimeType=x-scheme-handler/mailto;\n"}},
       "",
       false,
       std::nullopt},
      {"the user's default wins over the system's",
       {{"share1/applications/brenvo.desktop", kEntryWithMailto},
        {"share1/applications/other.desktop", kOtherMailer},
        {"config/mimeapps.list", "[Default Applications]\nx-scheme-handler/mailto=other.desktop\n"},
        {"etc1/mimeapps.list", "[Default Applications]\nx-scheme-handler/mailto=brenvo.desktop\n"}},
       "",
       true,
       "other.desktop"},
      {"a default naming a missing entry: the next one listed",
       {{"share1/applications/brenvo.desktop", kEntryWithMailto},
        {"share1/applications/other.desktop", kOtherMailer},
        {"config/mimeapps.list",
         "[Default Applications]\nx-scheme-handler/mailto=gone.desktop;brenvo.desktop\n"}},
       "",
       true,
       "brenvo.desktop"},
      {"a default naming only a missing entry: the next list",
       {{"share1/applications/brenvo.desktop", kEntryWithMailto},
        {"share1/applications/other.desktop", kOtherMailer},
        {"config/mimeapps.list", "[Default Applications]\nx-scheme-handler/mailto=gone.desktop\n"},
        {"share2/applications/mimeapps.list",
         "[Default Applications]\nx-scheme-handler/mailto=other.desktop\n"}},
       "",
       true,
       "other.desktop"},
      {"a default naming a missing entry and nothing else: the first installed handler",
       {{"share1/applications/other.desktop", kOtherMailer},
        {"config/mimeapps.list", "[Default Applications]\nx-scheme-handler/mailto=brenvo.desktop\n"}},
       "",
       false,
       "other.desktop"},
      {"the desktop's own list comes before the plain one",
       {{"share1/applications/brenvo.desktop", kEntryWithMailto},
        {"share1/applications/other.desktop", kOtherMailer},
        {"config/mimeapps.list", "[Default Applications]\nx-scheme-handler/mailto=other.desktop\n"},
        {"config/gnome-mimeapps.list", "[Default Applications]\nx-scheme-handler/mailto=brenvo.desktop\n"}},
       "ubuntu:GNOME",
       true,
       "brenvo.desktop"},
      {"another desktop's list is not read",
       {{"share1/applications/brenvo.desktop", kEntryWithMailto},
        {"share1/applications/other.desktop", kOtherMailer},
        {"config/mimeapps.list", "[Default Applications]\nx-scheme-handler/mailto=other.desktop\n"},
        {"config/kde-mimeapps.list", "[Default Applications]\nx-scheme-handler/mailto=brenvo.desktop\n"}},
       "GNOME",
       true,
       "other.desktop"},
      {"a config dir's list comes before the data folders' lists",
       {{"share1/applications/brenvo.desktop", kEntryWithMailto},
        {"share1/applications/other.desktop", kOtherMailer},
        {"etc2/mimeapps.list", "[Default Applications]\nx-scheme-handler/mailto=brenvo.desktop\n"},
        {"data/applications/mimeapps.list",
         "[Default Applications]\nx-scheme-handler/mailto=other.desktop\n"}},
       "",
       true,
       "brenvo.desktop"},
      {"removed by the user, the system's default does not count",
       {{"share1/applications/brenvo.desktop", kEntryWithMailto},
        {"share2/applications/other.desktop", kOtherMailer},
        {"config/mimeapps.list", "[Removed Associations]\nx-scheme-handler/mailto=brenvo.desktop;\n"},
        {"share1/applications/mimeapps.list",
         "[Default Applications]\nx-scheme-handler/mailto=brenvo.desktop\n"}},
       "",
       true,
       "other.desktop"},
      {"an added association comes before the entries' own types",
       {{"share1/applications/brenvo.desktop", kEntryWithMailto},
        {"share1/applications/plain.desktop", "[Desktop Entry]\nType=Application\nName=Plain\n"},
        {"config/mimeapps.list", "[Added Associations]\nx-scheme-handler/mailto=plain.desktop;\n"}},
       "",
       true,
       "plain.desktop"},
      {"an id with a dash may name a subfolder",
       {{"share1/applications/brenvo.desktop", kEntryWithMailto},
        {"share2/applications/vendor/mail.desktop", kOtherMailer},
        {"config/mimeapps.list", "[Default Applications]\nx-scheme-handler/mailto=vendor-mail.desktop\n"}},
       "",
       true,
       "vendor-mail.desktop"},
  };
  // Each case gets a fresh tree, so no file from one case can affect the next. The desktop is set
  // before any lookup, and `what` labels each failure.
  for (const Case& c : cases) {
    XdgTree tree;
    tree.env.current_desktop = c.desktop;
    for (const auto& [path, text] : c.files) tree.write(path, text);
    const auto entry = installed_entry(tree.env, kProgramDesktopId);
    // An absent entry short-circuits to false, so registration needs both the entry and its mailto
    // declaration.
    EXPECT_EQ(entry && entry->declares(kMailto), c.registered) << c.what;
    EXPECT_EQ(default_application(tree.env, kMailto), c.handler) << c.what;
  }
}

// Ids containing ".." must not resolve outside the application folders, whether written with
// slashes or with dashes. A default naming such an id gives no handler, even though the file it
// would reach declares mailto.
TEST(MimeApps, DesktopIdsCannotLeaveTheApplicationFolders) {
  XdgTree tree;
  tree.write("share1/outside.desktop", kEntryWithMailto);
  tree.write("config/mimeapps.list", "[Default Applications]\nx-scheme-handler/mailto=../outside.desktop\n");
  // Creates the folder x, so a dash-to-folder mapping of "x-..-..-outside.desktop" would have a
  // real path to climb out through.
  tree.write("share1/applications/x/placeholder", "");
  EXPECT_FALSE(installed_entry(tree.env, "../outside.desktop"));
  EXPECT_FALSE(installed_entry(tree.env, "x-..-..-outside.desktop"));
  EXPECT_EQ(default_application(tree.env, kMailto), std::nullopt);
  // A FIFO in place of a list is passed over, not waited on.
  fs::remove(tree.path("config/mimeapps.list"));
  // Opening a FIFO for reading waits for a writer. The lookup must return, skip it as a list, and
  // fall through to the installed entry.
  ASSERT_EQ(::mkfifo(tree.path("config/mimeapps.list").c_str(), 0600), 0);
  tree.write("share1/applications/brenvo.desktop", kEntryWithMailto);
  EXPECT_EQ(default_application(tree.env, kMailto), "brenvo.desktop");
}

// The program's id first in the type's default entry; every other line as it was.
TEST(MimeAppsWrite, TheDefaultEntryIsRewrittenInPlaceOrAdded) {
  // Pure text rewrites; no files are involved.
  const struct {
    const char* what;
    const char* before;
    const char* after;
  } cases[] = {
      {"no list yet", "", "[Default Applications]\nx-scheme-handler/mailto=brenvo.desktop;\n"},
      {"no defaults group, no final line break", "# mine\n[Added Associations]\ntext/plain=a.desktop;",
       "# mine\n[Added Associations]\ntext/plain=a.desktop;\n\n"
       "[Default Applications]\nx-scheme-handler/mailto=brenvo.desktop;\n"},
      {"the group without the type",
       "[Default Applications]\ntext/html=web.desktop\n# a note\n[Removed "
       "Associations]\nimage/png=v.desktop;\n",
       "[Default Applications]\nx-scheme-handler/mailto=brenvo.desktop;\ntext/html=web.desktop\n# a note\n"
       "[Removed Associations]\nimage/png=v.desktop;\n"},
      {"another default, which stays as the next choice",
       "[Default Applications]\ntext/html=web.desktop\n x-scheme-handler/mailto = "
       "other.desktop;brenvo.desktop\n"
       "text/plain=t.desktop\n",
       "[Default "
       "Applications]\ntext/html=web.desktop\nx-scheme-handler/mailto=brenvo.desktop;other.desktop;\n"
       "text/plain=t.desktop\n"},
      {"the entry in the group's second part; the same key in other groups untouched",
       "[Added Associations]\nx-scheme-handler/mailto=a.desktop;\n[Default Applications]\ntext/html=w\n"
       "[Removed Associations]\nx-scheme-handler/mailto=r.desktop;\n[Default Applications]\n"
       "x-scheme-handler/mailto=b\\;c.desktop;\n",
       "[Added Associations]\nx-scheme-handler/mailto=a.desktop;\n[Default Applications]\ntext/html=w\n"
       "[Removed Associations]\nx-scheme-handler/mailto=r.desktop;\n[Default Applications]\n"
       "x-scheme-handler/mailto=brenvo.desktop;b\\;c.desktop;\n"},
      {"line breaks of the file kept",
       "[Default Applications]\r\nx-scheme-handler/mailto=o.desktop\r\nz=1\r\n",
       "[Default Applications]\r\nx-scheme-handler/mailto=brenvo.desktop;o.desktop;\r\nz=1\r\n"},
      {"a broken header opens no group", "[Default Applications\nx-scheme-handler/mailto=o.desktop\n",
       "[Default Applications\nx-scheme-handler/mailto=o.desktop\n\n"
       "[Default Applications]\nx-scheme-handler/mailto=brenvo.desktop;\n"},
      {"a commented-out entry stays a comment",
       "[Default Applications]\n#x-scheme-handler/mailto=o.desktop\n",
       "[Default "
       "Applications]\nx-scheme-handler/mailto=brenvo.desktop;\n#x-scheme-handler/mailto=o.desktop\n"},
  };
  // Beyond exact text, each result must parse back with the id first. rfind at position 0 is a
  // starts-with test, and value_or("") turns a missing value into a failed match rather than an
  // exception.
  for (const auto& c : cases) {
    const std::string after = with_default_application(c.before, kMailto, "brenvo.desktop");
    EXPECT_EQ(after, c.after) << c.what;
    EXPECT_EQ(
        KeyFile::parse(after).value("Default Applications", kMailto).value_or("").rfind("brenvo.desktop;", 0),
        0u)
        << c.what;
  }
}

// Writing creates the missing config folder, writes through a symlink to its target, and leaves no
// temporary file behind.
TEST(MimeAppsWrite, TheUsersListIsWrittenWholeAndReadsBackAsTheDefault) {
  XdgTree tree;
  tree.write("share1/applications/brenvo.desktop", kEntryWithMailto);
  tree.write("share1/applications/other.desktop", kOtherMailer);
  // No configuration folder yet: it is made.
  ASSERT_TRUE(set_default_application(tree.env, kMailto, "brenvo.desktop").ok());
  EXPECT_EQ(default_application(tree.env, kMailto), "brenvo.desktop");

  // A list kept elsewhere behind a link: the link stays, what it leads to changes.
  fs::remove(tree.path("config/mimeapps.list"));
  tree.write("dotfiles/mimeapps.list", "[Default Applications]\nx-scheme-handler/mailto=other.desktop\n");
  fs::create_symlink(tree.path("dotfiles/mimeapps.list"), tree.path("config/mimeapps.list"));
  EXPECT_EQ(default_application(tree.env, kMailto), "other.desktop");
  ASSERT_TRUE(set_default_application(tree.env, kMailto, "brenvo.desktop").ok());
  // The link itself is not replaced by a regular file; the content change lands in dotfiles.
  EXPECT_TRUE(fs::is_symlink(tree.path("config/mimeapps.list")));
  std::ifstream in(tree.path("dotfiles/mimeapps.list"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
            "[Default Applications]\nx-scheme-handler/mailto=brenvo.desktop;other.desktop;\n");
  EXPECT_EQ(default_application(tree.env, kMailto), "brenvo.desktop");
  // No temporary file is left beside it.
  std::size_t files = 0;
  // Counts what remains in dotfiles; exactly one entry means only the list is left.
  for (const auto& entry : fs::directory_iterator(tree.path("dotfiles"))) files += entry.exists();
  EXPECT_EQ(files, 1u);
}

// When the target cannot be read or the folder cannot be made, set_default_application returns an
// error and leaves the existing path as it was.
TEST(MimeAppsWrite, AListThatCannotBeReadIsNeverReplaced) {
  XdgTree tree;
  fs::create_directories(tree.path("config/mimeapps.list"));
  EXPECT_EQ(set_default_application(tree.env, kMailto, "brenvo.desktop").error(),
            tree.path("config/mimeapps.list") + " is not a regular file");
  EXPECT_TRUE(fs::is_directory(tree.path("config/mimeapps.list")));

  fs::remove_all(tree.path("config"));
  tree.write("config", "not a folder");  // the configuration folder is a file
  const auto refused = set_default_application(tree.env, kMailto, "brenvo.desktop");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "Couldn't create " + tree.path("config") + ": Not a directory (os error 20)");
  // 12 is the length of "not a folder", so the file is unchanged.
  EXPECT_EQ(fs::file_size(tree.path("config")), 12u);

  // A default XdgEnvironment has no home, so there is nowhere to put the user's list.
  XdgEnvironment homeless;
  EXPECT_EQ(set_default_application(homeless, kMailto, "brenvo.desktop").error(),
            "the user's configuration folder is unknown (there is no home folder)");
}

// With no tool installed, no command is given. With no desktop named, gnome-control-center is
// chosen with "default-apps" even though the xfce tool is also installed. A named desktop picks
// its own tool and arguments.
TEST(DefaultAppsSettings, PrefersTheRunningDesktopsTool) {
  XdgTree tree;
  // PATH has a relative entry and the tree's bin folder; only bin holds tools.
  tree.env.path = "relative/bin:" + tree.path("bin");
  EXPECT_EQ(default_apps_settings_command(tree.env), std::nullopt);
  tree.write_program("bin/xfce4-mime-settings", "");
  tree.write_program("bin/gnome-control-center", "");
  // No desktop named: the first known tool that is installed.
  EXPECT_EQ(default_apps_settings_command(tree.env),
            (std::vector<std::string>{tree.path("bin/gnome-control-center"), "default-apps"}));
  tree.env.current_desktop = "XFCE";
  EXPECT_EQ(default_apps_settings_command(tree.env),
            std::vector<std::string>{tree.path("bin/xfce4-mime-settings")});
  tree.env.current_desktop = "KDE";
  tree.write_program("bin/kcmshell5", "");
  EXPECT_EQ(default_apps_settings_command(tree.env),
            (std::vector<std::string>{tree.path("bin/kcmshell5"), "kcm_componentchooser"}));
}

// start_detached passes each argument as is. A shell would have run the touch after the ';'.
TEST(DefaultAppsSettings, StartsTheToolWithoutAShell) {
  XdgTree tree;
  tree.env.path = tree.path("bin");
  // The argument reaches the tool as it is; a shell would have run the command inside it.
  const std::string record = tree.path("started");
  // The script writes to .part and then renames, so the record appears whole and the polling loop
  // never reads half a line.
  tree.write_program("bin/xfce4-mime-settings", "printf '%s' \"$0 $*\" > '" + record + ".part' && mv '" +
                                                    record + ".part' '" + record + "'\n");
  ASSERT_TRUE(
      start_detached({tree.path("bin/xfce4-mime-settings"), "a; touch '" + tree.path("injected") + "'"})
          .ok());
  // Waits at most 500 × 10 ms, that is 5 seconds, for the detached child.
  for (int i = 0; i < 500 && !fs::exists(record); ++i) ::usleep(10000);
  std::ifstream in(record);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, tree.path("bin/xfce4-mime-settings") + " a; touch '" + tree.path("injected") + "'");
  // The injected file's absence shows no shell parsed the argument.
  EXPECT_FALSE(fs::exists(tree.path("injected")));
  // A missing program is reported to the caller as an error carrying the system's message.
  const auto missing = start_detached({tree.path("bin/none")});
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().find("No such file or directory"), std::string::npos) << missing.error();
}

}  // namespace
}  // namespace brenvo::platform::xdg
