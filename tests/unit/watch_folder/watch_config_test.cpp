/*
 * Tests the stored watch-folder choice at three levels. First comes the text form, where
 * serialize_watch_config and parse_watch_config must agree byte for byte. Next come the file
 * operations save, load and clear, run in a temporary settings folder that starts out missing.
 * Last come the commands current_watch_folder and clear_watch_folder, run through a fake app whose
 * path service points at that folder. The file tests check that a failed save leaves the earlier
 * file untouched, and that load and clear treat a missing file as no choice rather than as an
 * error.
 */
#include "watch_folder/watch_config.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "temp_tree.h"
#include "watch_folder/watch_commands.h"

namespace brenvo::watch_folder {
namespace {

using testing::TempTree;

TEST(WatchConfigWriter, WritesTheExactBytes) {
  const struct {
    std::string path;
    std::string bytes;
  } cases[] = {
      {"/home/a/Docs", R"({"path":"/home/a/Docs"})"},
      {"C:\\Users\\A\\Docs", R"({"path":"C:\\Users\\A\\Docs"})"},
      {"/D/Re\xC3\xA7us", "{\"path\":\"/D/Re\xC3\xA7us\"}"},  // UTF-8 kept, no \u escape
      {"/a\"b", R"({"path":"/a\"b"})"},
      {std::string("/\x08\x09\x0A\x0C\x0D", 6), R"({"path":"/\b\t\n\f\r"})"},
      {std::string("/\x01\x1f\x00", 4), R"({"path":"/\u0001\u001f\u0000"})"},
      {"/x\x7F/\xF0\x9F\x93\x81",
       "{\"path\":\"/x\x7F/\xF0\x9F\x93\x81\"}"},  // 0x7F, '/' and non-ASCII as they are
  };
  for (const auto& c : cases) {
    const auto bytes = serialize_watch_config({c.path});
    ASSERT_TRUE(bytes) << c.path;
    EXPECT_EQ(*bytes, c.bytes);
    const auto back = parse_watch_config(*bytes);
    ASSERT_TRUE(back) << c.bytes;
    EXPECT_EQ(back->path, c.path);
  }
  // The braces, key and quotes take 11 bytes. The path's 15 bytes grow to 18 because each of its
  // three backslashes is doubled, giving 11 + 18 = 29.
  EXPECT_EQ(serialize_watch_config({"C:\\Users\\A\\Docs"})->size(), 29u);
}

// The writer refuses bytes that are not valid UTF-8 rather than escaping or replacing them.
TEST(WatchConfigWriter, RefusesAPathThatIsNotValidUtf8) {
  EXPECT_FALSE(serialize_watch_config({"/home/\xED\xA0\x80"}));  // an encoded surrogate
  EXPECT_FALSE(serialize_watch_config({"/home/\xFF"}));
}

// Beyond the plain form, the reader accepts whitespace around any token and extra top-level keys
// of any JSON type. It also accepts a top-level array holding exactly one string. Only the
// top-level "path" key counts, so a nested "path" or a "Path" key is just one more key.
TEST(WatchConfigReader, AcceptsTheLenientForms) {
  const struct {
    std::string text;
    std::string path;
  } cases[] = {
      {R"({"path":"/a"})", "/a"},
      {" \t\r\n{ \"path\" :\n\"/a\" }\r\n\t ", "/a"},
      {R"({"other":1,"path":"/a","more":[1,{"path":2,"x":[[]]}],"n":null,"t":true})", "/a"},
      {R"({"x":{"path":"/nested"},"path":"/a"})", "/a"},
      {R"(["/a"])", "/a"},
      {R"( [ "/a" ] )", "/a"},
      {R"({"p\u0061th":"/a\u00e7"})", "/a\xC3\xA7"},  // keys compared after unescaping
      {R"({"Path":"/b","path":"/a"})", "/a"},
  };
  for (const auto& c : cases) {
    const auto config = parse_watch_config(c.text);
    ASSERT_TRUE(config) << c.text << ": " << config.error();
    EXPECT_EQ(config->path, c.path) << c.text;
  }
}

// Refused: empty or blank text, a leading byte order mark, and a missing or non-string path. Also
// refused: "path" given twice, even with the same value; an array not holding exactly one string;
// anything after the closing brace, comments included; a trailing comma; and a string that is not
// valid UTF-8.
TEST(WatchConfigReader, RefusesEverythingElse) {
  const std::string cases[] = {
      "",
      "  \n\t ",
      "\xEF\xBB\xBF{\"path\":\"/a\"}",
      "{}",
      R"({"other":"/a"})",
      R"({"Path":"/a"})",
      R"({"path":null})",
      R"({"path":5})",
      R"({"path":true})",
      R"({"path":["/a"]})",
      R"({"path":{"p":"/a"}})",
      R"({"path":"/a","path":"/a"})",
      R"({"path":"/a","x":1,"path":"/b"})",
      "[]",
      R"(["/a","/b"])",
      R"([5])",
      R"([["/a"]])",
      R"("/a")",
      "5",
      "null",
      R"({"path":"/a",})",
      R"({"path":"/a"}x)",
      R"({"path":"/a"}{})",
      R"({"path":"/a"} /)",
      R"({"path":"/a"} // note)",
      "{\"path\":\"/a\xFF\"}",
  };
  for (const auto& text : cases) EXPECT_FALSE(parse_watch_config(text)) << text;
}

// The tree is declared first because member initializers run in declaration order, and settings,
// file and temp are built from its path. The settings folder itself is not created here.
class WatchConfigFiles : public ::testing::Test {
 protected:
  TempTree tree;
  std::string settings = tree.path("config/ai.brenvo.mail");
  std::string file = settings + "/watch_folder.json";
  std::string temp = settings + "/watch_folder.json.tmp";
};

// The first save must create the missing settings folders. The second save replaces the file, and
// the settings folder must then hold a single entry.
TEST_F(WatchConfigFiles, SaveCreatesTheFolderReplacesTheFileAndLeavesNoTemporary) {
  ASSERT_TRUE(save_watch_config(settings, {"/home/a/Docs"}));
  EXPECT_EQ(TempTree::read(file), R"({"path":"/home/a/Docs"})");
  EXPECT_FALSE(tree.exists("config/ai.brenvo.mail/watch_folder.json.tmp"));

  ASSERT_TRUE(save_watch_config(settings, {"/srv/Other"}));
  EXPECT_EQ(load_watch_config(settings)->path, "/srv/Other");
  // Nothing but the stored file is left in the settings folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(settings), {}), 1);
}

// A temporary left by an earlier save is overwritten and then renamed away, so none remains.
TEST_F(WatchConfigFiles, SaveOverwritesATemporaryLeftBehind) {
  tree.file("config/ai.brenvo.mail/watch_folder.json.tmp", "half a reco");
  ASSERT_TRUE(save_watch_config(settings, {"/a"}));
  EXPECT_EQ(load_watch_config(settings)->path, "/a");
  EXPECT_FALSE(tree.exists("config/ai.brenvo.mail/watch_folder.json.tmp"));
}

// Two ways to fail: a path that is not valid UTF-8, and a folder occupying the temporary's name.
// Both give the same message, and the stored bytes must stay exactly as they were.
TEST_F(WatchConfigFiles, FailedSavesKeepTheEarlierChoice) {
  ASSERT_TRUE(save_watch_config(settings, {"/before"}));
  const std::string before = TempTree::read(file);

  auto invalid = save_watch_config(settings, {"/\xED\xA0\x80"});
  ASSERT_FALSE(invalid);
  EXPECT_EQ(invalid.error(), "Couldn't save the folder choice");

  tree.dir("config/ai.brenvo.mail/watch_folder.json.tmp");  // the temporary name is taken
  auto blocked = save_watch_config(settings, {"/after"});
  ASSERT_FALSE(blocked);
  EXPECT_EQ(blocked.error(), "Couldn't save the folder choice");
  EXPECT_EQ(TempTree::read(file), before);
}

// The settings folder is made before the path is checked, so a refused path still leaves the
// folder, but no file.
TEST_F(WatchConfigFiles, InvalidPathStillCreatesTheSettingsFolder) {
  EXPECT_FALSE(save_watch_config(settings, {"/\xFF"}));
  EXPECT_TRUE(std::filesystem::is_directory(settings));
  EXPECT_FALSE(tree.exists("config/ai.brenvo.mail/watch_folder.json"));
}

// A plain file named "config" stands where a folder is needed, so the settings folder cannot be
// created.
TEST_F(WatchConfigFiles, SaveFailsWhenTheSettingsFolderCannotBeMade) {
  tree.file("config", "a file where the folder should be");
  auto saved = save_watch_config(settings, {"/a"});
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), "Couldn't save the folder choice");
}

// Of these cases, only the path beginning with '/' loads. Refusals return nothing and raise no
// error.
TEST_F(WatchConfigFiles, LoadIsSilentAndKeepsOnlyAbsolutePaths) {
  EXPECT_FALSE(load_watch_config(settings));  // no folder, no file
  const struct {
    std::string text;
    bool loads;
  } cases[] = {
      {R"({"path":"/gone/away"})", true},  // existence is not the loader's concern
      {R"({"path":"Docs"})", false},
      {R"({"path":"C:Docs"})", false},
      {R"({"path":"\\Docs"})", false},
      {R"({"path":""})", false},
      {"not json", false},
  };
  for (const auto& c : cases) {
    // Each case overwrites the same settings file, so every load sees only that case's text.
    tree.file("config/ai.brenvo.mail/watch_folder.json", c.text);
    EXPECT_EQ(load_watch_config(settings).has_value(), c.loads) << c.text;
    EXPECT_EQ(TempTree::read(file), c.text);  // a refused file is left as it is
  }
  std::filesystem::remove(file);
  tree.dir("config/ai.brenvo.mail/watch_folder.json");
  EXPECT_FALSE(load_watch_config(settings));  // a folder in its place
}

// Clearing succeeds when there is no settings folder, when the file is read-only (removing it
// needs write permission on the folder, not on the file), when run twice in a row, and when a
// plain file lies on the way. A leftover temporary is left alone.
TEST_F(WatchConfigFiles, ClearTreatsMissingAsDoneAndLeavesTheTemporary) {
  EXPECT_TRUE(clear_watch_config(settings));  // no settings folder at all
  ASSERT_TRUE(save_watch_config(settings, {"/a"}));
  tree.file("config/ai.brenvo.mail/watch_folder.json.tmp", "left");
  ::chmod(file.c_str(), 0444);  // read-only
  EXPECT_TRUE(clear_watch_config(settings));
  EXPECT_FALSE(tree.exists("config/ai.brenvo.mail/watch_folder.json"));
  EXPECT_TRUE(tree.exists("config/ai.brenvo.mail/watch_folder.json.tmp"));
  EXPECT_TRUE(clear_watch_config(settings));                            // twice in a row
  EXPECT_TRUE(clear_watch_config(tree.file("plain-file") + "/below"));  // a file on the way
}

// Only a folder occupying the file's name makes clearing fail.
TEST_F(WatchConfigFiles, ClearFailsWhenTheNameIsAFolder) {
  tree.dir("config/ai.brenvo.mail/watch_folder.json");
  auto cleared = clear_watch_config(settings);
  ASSERT_FALSE(cleared);
  EXPECT_EQ(cleared.error(), "Couldn't stop watching the folder");
}

// Points the fake app's path service at the settings folder, which has not been created yet.
class WatchConfigCommands : public WatchConfigFiles {
 protected:
  void SetUp() override { app.paths().set_folder(settings); }
  testing::FakeApp app;
};

// A missing file and an unreadable one both read as "nothing watched". A stored path comes back
// exactly as saved, trailing slash included. Without a settings folder, both current_watch_folder
// and settings_folder report that folder as missing.
TEST_F(WatchConfigCommands, CurrentWatchFolder) {
  EXPECT_EQ(current_watch_folder(app).error(), "No folder is being watched");
  tree.file("config/ai.brenvo.mail/watch_folder.json", "{\"path\":5}");
  EXPECT_EQ(current_watch_folder(app).error(), "No folder is being watched");
  ASSERT_TRUE(save_watch_config(settings, {"/stored/as/given/"}));
  EXPECT_EQ(*current_watch_folder(app), "/stored/as/given/");
  app.paths().set_folder(std::nullopt);
  EXPECT_EQ(current_watch_folder(app).error(), "Couldn't find the app's settings folder");
  EXPECT_EQ(settings_folder(app).error(), "Couldn't find the app's settings folder");
}

// The extra "x" argument is ignored. The second clear still answers null, because a missing file
// counts as done.
TEST_F(WatchConfigCommands, ClearWatchFolderAnswersNull) {
  ASSERT_TRUE(save_watch_config(settings, {"/a"}));
  for (int i = 0; i < 2; ++i) {
    const auto answer = testing::run_command(app, spawn_clear_watch_folder, "clear_watch_folder", {{"x", 1}});
    EXPECT_TRUE(answer.ok);
    EXPECT_EQ(answer.body, "null");
  }
  EXPECT_EQ(current_watch_folder(app).error(), "No folder is being watched");
}

// Each failure's message becomes the answer body as it is, with ok false.
TEST_F(WatchConfigCommands, ClearWatchFolderFailures) {
  tree.dir("config/ai.brenvo.mail/watch_folder.json");
  auto answer = testing::run_command(app, spawn_clear_watch_folder, "clear_watch_folder");
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.body, "Couldn't stop watching the folder");

  app.paths().set_folder(std::nullopt);
  answer = testing::run_command(app, spawn_clear_watch_folder, "clear_watch_folder");
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.body, "Couldn't find the app's settings folder");
}

}  // namespace
}  // namespace brenvo::watch_folder
