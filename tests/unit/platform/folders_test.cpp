/*
 * Tests the folder lookups of platform/folders.h on a real temporary tree. known_folder_path reads
 * user-dirs.dirs under the config home, expands $HOME, and accepts only folders that exist, with
 * ~/Downloads as the fallback for Downloads alone. RoamingAppData and Profile come from
 * XDG_CONFIG_HOME and HOME. temp_folder_path takes XDG_RUNTIME_DIR when that folder is private,
 * and otherwise makes or reuses a brenvo-<uid> folder with mode 0700 under TMPDIR. The fixture
 * points HOME and TMPDIR into the tree and clears both XDG variables, so each test starts from the
 * default layout.
 */
#include "platform/folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "env_guard.h"

namespace brenvo::platform {
namespace {

namespace fs = std::filesystem;

// Points HOME and the XDG variables at a fresh folder for one test and puts them back after.
class FoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X's in place, so the pattern has to be a writable array.
    char pattern[] = "/tmp/brenvo-folders-test-XXXXXX";
    root_ = ::mkdtemp(pattern);
    home_ = root_ / "home";
    fs::create_directories(home_ / ".config");
    set("HOME", home_.string());
    // Both are cleared so the lookups use the defaults under HOME until a test sets them.
    unset("XDG_CONFIG_HOME");
    unset("XDG_RUNTIME_DIR");
    set("TMPDIR", (root_ / "tmp").string());
    fs::create_directories(root_ / "tmp");
  }
  void TearDown() override {
    std::error_code ignored;
    // Owner permissions are added back before removal, so a folder that a test restricted can
    // still be deleted.
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(root_, ignored);
  }
  void set(const char* name, const std::string& value) { env_.set(name, value); }
  void unset(const char* name) { env_.unset(name); }
  void write_user_dirs(const fs::path& config, const std::string& text) {
    fs::create_directories(config);
    // Each call replaces the whole file with the given text.
    std::ofstream(config / "user-dirs.dirs") << text;
  }

  fs::path root_;
  fs::path home_;
  brenvo::testing::EnvScope env_;
};

TEST_F(FoldersTest, UserDirectoriesExpandHomeAndMustExist) {
  fs::create_directories(home_ / "Téléchargements");
  fs::create_directories(root_ / "docs");
  // The download line names the folder made above, through $HOME. The documents line gives an
  // absolute path that needs no expansion.
  write_user_dirs(home_ / ".config",
                  "# written by xdg-user-dirs-update\n"
                  "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                  "XDG_DOWNLOAD_DIR=\"$HOME/T\xC3\xA9l\xC3\xA9\x63hargements\"\n"
                  "XDG_DOCUMENTS_DIR=\"" +
                      (root_ / "docs").string() + "\"\n");
  EXPECT_EQ(known_folder_path(KnownFolder::Downloads), (home_ / "Téléchargements").string());
  EXPECT_EQ(known_folder_path(KnownFolder::Documents), (root_ / "docs").string());

  // A named folder that is missing counts as not found.
  fs::remove(root_ / "docs");
  // The line still names the folder, but the folder is gone, so nothing is returned.
  EXPECT_EQ(known_folder_path(KnownFolder::Documents), std::nullopt);
}

TEST_F(FoldersTest, UnsetOrMalformedUserDirectoryIsNotFound) {
  EXPECT_EQ(known_folder_path(KnownFolder::Documents), std::nullopt);  // no file at all
  fs::create_directories(home_ / "Documents");
  // Each line fails a different way: no quotes; a quoted path that is neither absolute nor under
  // $HOME; a missing closing quote; a longer key; a commented line; and a key for another folder.
  for (const std::string line :
       {"XDG_DOCUMENTS_DIR=Documents", "XDG_DOCUMENTS_DIR=\"Documents\"",
        "XDG_DOCUMENTS_DIR=\"$HOME/Documents", "XDG_DOCUMENTS_DIRX=\"$HOME/Documents\"",
        "#XDG_DOCUMENTS_DIR=\"$HOME/Documents\"", "XDG_DOWNLOAD_DIR=\"$HOME/Documents\""}) {
    write_user_dirs(home_ / ".config", line + "\n");
    EXPECT_EQ(known_folder_path(KnownFolder::Documents), std::nullopt) << line;
  }
}

// Many desktops never write user-dirs.dirs; their users' downloads still go to ~/Downloads.
TEST_F(FoldersTest, DownloadsIsTheUserDirectoryElseHomeDownloadsWhenItExists) {
  // There is neither a user-dirs.dirs file nor a ~/Downloads folder yet.
  EXPECT_EQ(known_folder_path(KnownFolder::Downloads), std::nullopt);
  fs::create_directories(home_ / "Downloads");
  EXPECT_EQ(known_folder_path(KnownFolder::Downloads), (home_ / "Downloads").string());
  // Named, but missing or malformed: ~/Downloads all the same.
  for (const std::string line : {"XDG_DOWNLOAD_DIR=\"$HOME/dl\"", "XDG_DOWNLOAD_DIR=dl"}) {
    write_user_dirs(home_ / ".config", line + "\n");
    EXPECT_EQ(known_folder_path(KnownFolder::Downloads), (home_ / "Downloads").string()) << line;
  }
  fs::create_directories(home_ / "dl");
  write_user_dirs(home_ / ".config", "XDG_DOWNLOAD_DIR=\"$HOME/dl\"\n");
  // Once the named folder exists, it wins over ~/Downloads.
  EXPECT_EQ(known_folder_path(KnownFolder::Downloads), (home_ / "dl").string());
  // A file called Downloads is no folder.
  fs::remove(home_ / ".config" / "user-dirs.dirs");
  fs::remove(home_ / "Downloads");
  std::ofstream(home_ / "Downloads") << "x";
  EXPECT_EQ(known_folder_path(KnownFolder::Downloads), std::nullopt);
}

TEST_F(FoldersTest, UserDirectoriesFileFollowsConfigHome) {
  const fs::path config = root_ / "elsewhere";
  fs::create_directories(home_ / "dl");
  write_user_dirs(config, "XDG_DOWNLOAD_DIR=\"$HOME/dl\"\n");
  // A file in another folder goes unseen while XDG_CONFIG_HOME is unset.
  EXPECT_EQ(known_folder_path(KnownFolder::Downloads), std::nullopt);
  set("XDG_CONFIG_HOME", config.string());
  EXPECT_EQ(known_folder_path(KnownFolder::Downloads), (home_ / "dl").string());
  // RoamingAppData is the config home folder itself.
  EXPECT_EQ(known_folder_path(KnownFolder::RoamingAppData), config.string());
}

TEST_F(FoldersTest, RoamingAppDataAndProfile) {
  EXPECT_EQ(known_folder_path(KnownFolder::RoamingAppData), (home_ / ".config").string());
  // A relative XDG_CONFIG_HOME is ignored, as the XDG rules say.
  set("XDG_CONFIG_HOME", "relative/config");
  EXPECT_EQ(known_folder_path(KnownFolder::RoamingAppData), (home_ / ".config").string());
  EXPECT_EQ(known_folder_path(KnownFolder::Profile), home_.string());

  // Without HOME the password database names the profile.
  unset("HOME");
  const auto profile = known_folder_path(KnownFolder::Profile);
  ASSERT_TRUE(profile.has_value());
  // Only that the profile path is absolute is checked, since its value depends on the account
  // running the test.
  EXPECT_EQ(profile->front(), '/');
}

TEST_F(FoldersTest, TemporaryFolderIsMadePrivateUnderTmpdir) {
  ::umask(022);
  // The umask is fixed so the mode checked below does not depend on the runner's mask.
  const auto folder = temp_folder_path();
  ASSERT_TRUE(folder.ok()) << folder.error();
  // The folder name is "brenvo-" followed by the numeric user id, directly under TMPDIR.
  EXPECT_EQ(*folder, (root_ / "tmp" / ("brenvo-" + std::to_string(getuid()))).string());
  struct stat info {};
  // lstat is used rather than stat, so a link standing in the folder's place would not pass as a
  // directory.
  ASSERT_EQ(::lstat(folder->c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  // A second call finds the same folder.
  EXPECT_EQ(temp_folder_path().value(), *folder);
}

TEST_F(FoldersTest, TemporaryFolderRefusesALinkOrAnOpenFolder) {
  const fs::path name = root_ / "tmp" / ("brenvo-" + std::to_string(getuid()));
  fs::create_directories(root_ / "target");
  // A symlink at the expected name is refused even though it leads to a real folder.
  fs::create_directory_symlink(root_ / "target", name);
  auto folder = temp_folder_path();
  ASSERT_FALSE(folder.ok());
  EXPECT_EQ(folder.error(),
            "The temporary folder " + name.string() + " is not a private folder of this user");

  fs::remove(name);
  fs::create_directory(name);
  // owner_all together with others_all is mode 0707, which lets other users in, so the folder is
  // refused as well.
  fs::permissions(name, fs::perms::owner_all | fs::perms::others_all);
  EXPECT_FALSE(temp_folder_path().ok());
}

TEST_F(FoldersTest, RuntimeFolderIsUsedWhenPrivate) {
  const fs::path runtime = root_ / "run";
  fs::create_directory(runtime);
  // Mode 0700, which only the owner may use.
  fs::permissions(runtime, fs::perms::owner_all);
  set("XDG_RUNTIME_DIR", runtime.string());
  EXPECT_EQ(temp_folder_path().value(), runtime.string());

  // A runtime folder others may enter is passed over for our own folder under TMPDIR.
  fs::permissions(runtime, fs::perms::owner_all | fs::perms::group_all);
  EXPECT_EQ(temp_folder_path().value(), (root_ / "tmp" / ("brenvo-" + std::to_string(getuid()))).string());
}

TEST(ProcessId, IsThisProcess) { EXPECT_EQ(current_process_id(), static_cast<std::uint32_t>(::getpid())); }

}  // namespace
}  // namespace brenvo::platform
