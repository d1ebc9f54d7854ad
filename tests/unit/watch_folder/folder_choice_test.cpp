/*
 * Tests choosing the watched folder: the rule that refuses a disk root or the whole profile
 * folder, the label derived from a path, the JSON records, and the pick_watch_folder and
 * watch_folder_status commands. The command fixture points HOME and XDG_CONFIG_HOME into a
 * temporary tree and writes a user-dirs file, so Documents is found there, and it restores the
 * environment afterwards. pick scripts one dialog outcome on the FakeApp and runs the command.
 * stored reads back the config file, so a test can check what was written or left as it was. The
 * last test feeds hand-written configs through the same refusals that scan and read rely on.
 */
#include "watch_folder/folder_choice.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/folders.h"
#include "temp_tree.h"
#include "watch_folder/watch_commands.h"
#include "watch_folder/watch_config.h"

namespace brenvo::watch_folder {
namespace {

using testing::TempTree;

// Refusal texts shared by the direct check and the command tests.
constexpr const char* kDisk = "Choose a folder of documents, not the whole disk";
constexpr const char* kHome = "Choose a folder of documents, not your whole home folder";

// A root is refused first, even with no profile known ("/") or with a profile that differs ("//").
// The profile comparison then resolves links on either side. A path that cannot be resolved is
// compared as given, apart from a trailing slash, so "gone/x" matches "gone/x/". Folders inside,
// above or beside the profile are allowed.
TEST(CheckPickAllowed, RootsFirstThenTheProfileFolder) {
  TempTree tree;
  const std::string home = tree.dir("home/a");
  tree.dir("home/a/Documents");
  tree.link("home-link", home);
  const struct {
    std::string picked;
    std::optional<std::string> profile;
    const char* refusal;
  } cases[] = {
      {"/", std::nullopt, kDisk},
      {"//", home, kDisk},
      {home, std::nullopt, nullptr},
      {home, home, kHome},
      {home + "/", home, kHome},
      {tree.path("home-link"), home, kHome},  // through a link, as both resolve
      {home, tree.path("home-link"), kHome},
      {home + "/Documents", home, nullptr},  // inside the profile
      {tree.path("home"), home, nullptr},    // the folder of all profiles
      {tree.path("home/b"), home, nullptr},
      {tree.path("gone/x"), tree.path("gone/x/"), kHome},  // unresolved, compared as given
      {tree.path("gone/x"), home, nullptr},
  };
  for (const auto& c : cases) {
    const char* refusal = check_pick_allowed(c.picked, c.profile);
    // A placeholder stands in for null on each side, so STREQ compares two texts.
    EXPECT_STREQ(refusal ? refusal : "<allowed>", c.refusal ? c.refusal : "<allowed>")
        << c.picked << " / " << c.profile.value_or("<none>");
  }
}

// The label is the last name, with a trailing slash ignored and spaces kept. It becomes "folder"
// when no name is left ("/", "..") or the name is not valid UTF-8, while valid multibyte UTF-8
// stays as it is.
TEST(FolderLabel, LastNameOrFolder) {
  const struct {
    std::string path;
    std::string label;
  } cases[] = {
      {"/data/Invoices", "Invoices"},
      {"/data/Invoices/", "Invoices"},
      {"/data/ My Docs ", " My Docs "},
      {"/", "folder"},
      {"/data/..", "folder"},
      {"/data/bad\xFF", "folder"},
      {"/data/Re\xC3\xA7us", "Re\xC3\xA7us"},
  };
  for (const auto& c : cases) EXPECT_EQ(folder_label(c.path), c.label) << c.path;
}

TEST(FolderChoiceRecords, CompactJsonInFieldOrder) {
  EXPECT_EQ(serialize_pick_result({"Re\xC3\xA7us \"x\""}), "{\"path_label\":\"Re\xC3\xA7us \\\"x\\\"\"}");
  // A default status serialises as not configured, with a null label and not available.
  EXPECT_EQ(serialize_watch_status({}), R"({"configured":false,"path_label":null,"available":false})");
  EXPECT_EQ(serialize_watch_status({true, "Docs", true}),
            R"({"configured":true,"path_label":"Docs","available":true})");
}

// HOME and the XDG folders point into a temporary tree while a test runs.
class FolderChoiceCommands : public ::testing::Test {
 protected:
  // Saves each value, or nullopt when unset, so TearDown can restore it or unset it again.
  void SetUp() override {
    for (const char* name : {"HOME", "XDG_CONFIG_HOME"}) {
      const char* value = std::getenv(name);
      saved_env_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    // With HOME pointing into the tree, this entry makes the dialog start in the tree's Documents
    // folder.
    tree.file("home/a/.config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n");
    app.paths().set_folder(settings);
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_env_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
  }
  shell::Answer pick(shell::DialogOutcome outcome) {
    // play sets the outcome the next dialog returns. The command then runs with that outcome.
    app.dialogs().play(std::move(outcome));
    return testing::run_command(app, spawn_pick_watch_folder, "pick_watch_folder");
  }
  shell::Answer status() {
    return testing::run_command(app, spawn_watch_folder_status, "watch_folder_status");
  }
  // Reads the config file the pick command writes.
  std::string stored() { return TempTree::read(settings + "/watch_folder.json"); }

  TempTree tree;
  // These initialise after tree, in declaration order, so each can use it.
  std::string home = tree.dir("home/a");
  std::string documents = tree.dir("home/a/Documents");
  std::string settings = tree.path("settings/ai.brenvo.mail");
  testing::FakeApp app;

 private:
  // Pairs of variable name and value before the test.
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_env_;
};

TEST_F(FolderChoiceCommands, ShowsTheDialogInDocumentsAndStoresTheChoiceAsGiven) {
  // The trailing slash stays in the stored path ("as given"), while the label ignores it.
  const std::string chosen = tree.dir("home/a/Documents/Invoices") + "/";
  const auto answer = pick(shell::DialogPath{chosen});
  EXPECT_TRUE(answer.ok) << answer.body;
  EXPECT_EQ(answer.body, R"({"path_label":"Invoices"})");
  EXPECT_EQ(stored(), "{\"path\":\"" + chosen + "\"}");

  // The dialog asks for a folder with a fixed title and starts in Documents, with no suggested
  // name and no filters.
  const auto shown = app.dialogs().shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, testing::FakeDialogService::Kind::PickFolder);
  EXPECT_EQ(shown[0].request.title.value_or(""), "Choose a folder for Brenvo to watch");
  EXPECT_EQ(shown[0].request.start_folder.value_or("<none>"), documents);
  EXPECT_FALSE(shown[0].request.suggested_name);
  EXPECT_TRUE(shown[0].request.filters.empty());

  EXPECT_EQ(status().body, R"({"configured":true,"path_label":"Invoices","available":true})");
}

TEST_F(FolderChoiceCommands, WithoutDocumentsTheDialogHasNoStartFolder) {
  // With Documents removed, the dialog gets no start folder.
  std::filesystem::remove(documents);
  pick(shell::DialogCancelled{});
  ASSERT_EQ(app.dialogs().shown().size(), 1u);
  EXPECT_FALSE(app.dialogs().shown()[0].request.start_folder);
}

TEST_F(FolderChoiceCommands, CancelAnswersNullAndKeepsTheEarlierChoice) {
  // The first pick makes the earlier choice that the cancel must leave in place.
  ASSERT_TRUE(pick(shell::DialogPath{documents}).ok);
  const std::string before = stored();
  const auto answer = pick(shell::DialogCancelled{});
  EXPECT_TRUE(answer.ok);
  // A cancel succeeds and answers JSON null.
  EXPECT_EQ(answer.body, "null");
  EXPECT_EQ(stored(), before);
  EXPECT_EQ(status().body, R"({"configured":true,"path_label":"Documents","available":true})");
}

// Every refusal fails and leaves the file as it was. A non-path result, a relative path, or a path
// that is missing, a file, or a dangling link gives "Invalid folder". Roots and the profile
// folder, including through a link, get their own texts. A folder whose name is not valid UTF-8
// exists but can't be saved.
TEST_F(FolderChoiceCommands, RefusalsLeaveTheChoiceAsItWas) {
  ASSERT_TRUE(pick(shell::DialogPath{documents}).ok);
  const std::string before = stored();
  tree.file("home/a/file.pdf");
  tree.link("home/a/dangling", tree.path("nothing"));
  tree.link("home-link", home);
  const struct {
    shell::DialogOutcome outcome;
    std::string answer;
  } cases[] = {
      {shell::DialogOtherResult{"https://example.invalid/folder"}, "Invalid folder"},
      {shell::DialogPath{"Documents"}, "Invalid folder"},
      {shell::DialogPath{tree.path("missing")}, "Invalid folder"},
      {shell::DialogPath{tree.path("home/a/file.pdf")}, "Invalid folder"},
      {shell::DialogPath{tree.path("home/a/dangling")}, "Invalid folder"},
      {shell::DialogPath{"/"}, kDisk},
      {shell::DialogPath{"/.."}, kDisk},  // a root once resolved
      {shell::DialogPath{home}, kHome},
      {shell::DialogPath{home + "/"}, kHome},
      {shell::DialogPath{tree.path("home-link")}, kHome},
      {shell::DialogPath{tree.dir("home/a/bad\xFF")}, "Couldn't save the folder choice"},
  };
  for (const auto& c : cases) {
    const auto answer = pick(c.outcome);
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.body, c.answer);
    EXPECT_EQ(stored(), before);
  }
}

// Folders that hold the profile, or sit beside it, are not the profile folder itself.
TEST_F(FolderChoiceCommands, FoldersAroundTheProfileAreAccepted) {
  EXPECT_TRUE(pick(shell::DialogPath{tree.path("home")}).ok);
  EXPECT_TRUE(pick(shell::DialogPath{tree.dir("home/b")}).ok);
}

TEST_F(FolderChoiceCommands, SettingsFolderNotFound) {
  // nullopt means the FakeApp reports no settings folder.
  app.paths().set_folder(std::nullopt);
  EXPECT_EQ(pick(shell::DialogPath{documents}).body, "Couldn't find the app's settings folder");
  EXPECT_EQ(status().body, "Couldn't find the app's settings folder");
  // A cancelled dialog asks nothing of the settings folder.
  EXPECT_EQ(pick(shell::DialogCancelled{}).body, "null");
}

// Status reads the stored file each time. A removed folder stays configured but becomes
// unavailable. A relative path, malformed JSON, or a root all count as no choice.
TEST_F(FolderChoiceCommands, StatusFollowsTheStoredFile) {
  const std::string none = R"({"configured":false,"path_label":null,"available":false})";
  EXPECT_EQ(status().body, none);

  const std::string folder = tree.dir("data/Invoices");
  ASSERT_TRUE(pick(shell::DialogPath{folder}).ok);
  std::filesystem::remove(folder);
  EXPECT_EQ(status().body, R"({"configured":true,"path_label":"Invoices","available":false})");

  tree.file("settings/ai.brenvo.mail/watch_folder.json", R"({"path":"data/Invoices"})");
  EXPECT_EQ(status().body, none);
  tree.file("settings/ai.brenvo.mail/watch_folder.json", "{oops");
  EXPECT_EQ(status().body, none);
  tree.file("settings/ai.brenvo.mail/watch_folder.json", R"({"path":"/"})");
  EXPECT_EQ(status().body, none);  // refused as the dialog refuses it
}

// A watch_folder.json written by hand counts only when its folder would pass the dialog: the
// whole disk or home folder is no folder chosen, and nothing in it is scanned or read.
TEST_F(FolderChoiceCommands, AStoredFolderPassesTheDialogsRefusals) {
  // Each path resolves to a root or to the home folder, through "..", a trailing slash, or a link.
  // Each is saved directly, bypassing the dialog.
  const std::string none = R"({"configured":false,"path_label":null,"available":false})";
  tree.file("home/a/Documents/a.pdf", "secret");
  tree.link("home-link", home);
  tree.link("root-link", "/");
  for (const std::string& path :
       {std::string("/"), std::string("//"), std::string("/.."), tree.path("root-link"), home, home + "/",
        home + "/Documents/..", tree.path("home-link")}) {
    ASSERT_TRUE(save_watch_config(settings, {path}));
    EXPECT_EQ(status().body, none) << path;
    const auto scan = testing::run_command(app, spawn_scan_watch_folder, "scan_watch_folder");
    EXPECT_EQ(scan.body, "No folder is being watched") << path;
    const auto read = testing::run_command(app, spawn_read_watch_file, "read_watch_file",
                                           {{"relPath", "Documents/a.pdf"}});
    EXPECT_EQ(read.body, "No folder is being watched") << path;
    // The refusal happens on reading the config, so the file is left unchanged.
    EXPECT_EQ(stored(), "{\"path\":\"" + path + "\"}");  // the file itself is left as it is
  }
  // A folder inside the home folder is still a choice.
  ASSERT_TRUE(save_watch_config(settings, {documents}));
  EXPECT_EQ(status().body, R"({"configured":true,"path_label":"Documents","available":true})");
}

}  // namespace
}  // namespace brenvo::watch_folder
