#include "watch_folder/settings_cache.h"

#include <stdio.h>

#include <chrono>
#include <filesystem>

#include <gtest/gtest.h>

#include "temp_tree.h"
#include "watch_folder/watch_config.h"

namespace brenvo::watch_folder {
namespace {

using testing::TempTree;
using Cache = SettingsFileCache<WatchConfig>;

// The next change of the file falls in a later tick of the file system's clock, so that its
// stamp can differ from the one before only by the change time.
void wait_for_a_later_tick(const TempTree& tree, const std::string& file) {
  const auto before = platform::file_stamp(file);
  ASSERT_TRUE(before);
  for (;;) {
    const auto probe = platform::file_stamp(tree.file("probe"));
    ASSERT_TRUE(probe);
    if (probe->changed != before->changed) return;
  }
}

std::string path_of(const std::optional<WatchConfig>& config) { return config ? config->path : "<none>"; }

// What another program does to the file shows in the next look, though the file was trusted: each
// change keeps the size, and the in-place edit also the modification time.
TEST(SettingsFileCache, AnswersFollowTheFileAndOnlyAChangeReadsItAgain) {
  TempTree tree;
  const std::string file = tree.file("settings/watch_folder.json", R"({"path":"/a"})");
  // A look long after the file was written: its stamp is trusted.
  const auto later = std::chrono::system_clock::now() + std::chrono::hours(1);
  Cache cache(stored_choice_from);
  EXPECT_EQ(path_of(cache.load(file, later)), "/a");
  EXPECT_EQ(path_of(cache.load(file, later)), "/a");
  EXPECT_EQ(cache.reads(), 1u);

  const struct {
    const char* change;
    std::function<void()> make;
    std::string answer;
  } steps[] = {
      {"edited in place, its modification time put back",
       [&] {
         const auto before = platform::file_stamp(file);
         tree.file("settings/watch_folder.json", R"({"path":"/b"})");
         TempTree::set_mtime(file, before->modified.seconds, before->modified.nanoseconds);
       },
       "/b"},
      {"replaced by a sibling renamed over it",
       [&] {
         tree.file("settings/watch_folder.json.tmp", R"({"path":"/c"})");
         ASSERT_EQ(::rename(tree.path("settings/watch_folder.json.tmp").c_str(), file.c_str()), 0);
       },
       "/c"},
      {"removed", [&] { std::filesystem::remove(file); }, "<none>"},
      {"written anew", [&] { tree.file("settings/watch_folder.json", R"({"path":"/d"})"); }, "/d"},
      {"refused", [&] { tree.file("settings/watch_folder.json", R"({"path":"dd"})"); }, "<none>"},
      {"a folder in its place",
       [&] {
         std::filesystem::remove(file);
         tree.dir("settings/watch_folder.json");
       },
       "<none>"},
  };
  for (const auto& step : steps) {
    if (std::filesystem::is_regular_file(file)) wait_for_a_later_tick(tree, file);
    step.make();
    EXPECT_EQ(path_of(cache.load(file, later)), step.answer) << step.change;
  }
}

// A file whose times lie within a moment of the look may still change without a new stamp, so it
// is read on every look until it has been left alone long enough.
TEST(SettingsFileCache, AFreshFileIsReadAgainOnEveryLook) {
  TempTree tree;
  const std::string file = tree.file("watch_folder.json", R"({"path":"/a"})");
  Cache cache(stored_choice_from);
  const auto now = std::chrono::system_clock::now();
  EXPECT_EQ(path_of(cache.load(file, now)), "/a");
  EXPECT_EQ(path_of(cache.load(file, now)), "/a");
  EXPECT_EQ(cache.reads(), 2u);
  const auto settled = now + Cache::kSettledAfter + std::chrono::seconds(1);
  EXPECT_EQ(path_of(cache.load(file, settled)), "/a");
  EXPECT_EQ(path_of(cache.load(file, settled)), "/a");
  EXPECT_EQ(cache.reads(), 3u);
}

// Two settings files, one cache: a look at the other file is no answer for the first.
TEST(SettingsFileCache, AnotherFileIsReadForItself) {
  TempTree tree;
  const std::string first = tree.file("one/watch_folder.json", R"({"path":"/one"})");
  const std::string second = tree.file("two/watch_folder.json", R"({"path":"/two"})");
  const auto later = std::chrono::system_clock::now() + std::chrono::hours(1);
  Cache cache(stored_choice_from);
  EXPECT_EQ(path_of(cache.load(first, later)), "/one");
  EXPECT_EQ(path_of(cache.load(second, later)), "/two");
  EXPECT_EQ(path_of(cache.load(first, later)), "/one");
}

}  // namespace
}  // namespace brenvo::watch_folder
