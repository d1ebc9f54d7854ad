/*
 * Tests the recursive scan of the watched folder, its JSON list, and the scan_watch_folder
 * command. rel_paths wraps scan_watch_root and flags a failed scan with EXPECT, so each test
 * compares only the relative paths. The tests fix the walk order (depth-first, names compared as
 * unsigned bytes), what is left out (links, names the read refuses or cannot name, anything too
 * deep), the 5,000-entry limit, millisecond times and the command's fixed texts.
 */
#include "watch_folder/folder_scan.h"

#include <sys/stat.h>

#include <cstdio>

#include <gtest/gtest.h>

#include "temp_tree.h"
#include "watch_folder/file_read.h"
#include "watch_folder/watch_commands.h"
#include "watch_folder/watch_config.h"

namespace brenvo::watch_folder {
namespace {

using testing::TempTree;

// Reports a failed scan as a test failure and returns the relative paths in scan order, or an
// empty list on failure.
std::vector<std::string> rel_paths(const std::string& folder) {
  auto found = scan_watch_root(folder);
  EXPECT_TRUE(found) << found.error();
  std::vector<std::string> out;
  if (found) {
    for (const auto& entry : *found) out.push_back(entry.rel_path);
  }
  return out;
}

using Paths = std::vector<std::string>;

// 'B' (0x42) sorts before 'a' (0x61). Folder "a" sorts before "a.pdf" and its contents are listed
// right after it. "10" precedes "9" because '1' < '9' byte by byte.
TEST(FolderScan, DepthFirstInByteOrder) {
  TempTree tree;
  const std::string root = tree.dir("w");
  tree.file("w/B.pdf");
  tree.file("w/a/x.csv");
  tree.file("w/a.pdf");
  tree.file("w/c.txt");
  EXPECT_EQ(rel_paths(root), (Paths{"B.pdf", "a/x.csv", "a.pdf", "c.txt"}));

  tree.file("w/a/Invoice.pdf");
  tree.file("w/a/invoice.pdf");
  tree.file("w/a/10.pdf");
  tree.file("w/a/9.pdf");
  tree.file("w/a/\xC3\xA9.pdf");  // é sorts after every ASCII name
  EXPECT_EQ(rel_paths(root), (Paths{"B.pdf", "a/10.pdf", "a/9.pdf", "a/Invoice.pdf", "a/invoice.pdf",
                                    "a/x.csv", "a/\xC3\xA9.pdf", "a.pdf", "c.txt"}));
}

TEST(FolderScan, SortOrdersUnsignedBytesAndPrefixesFirst) {
  // A name sorts before any longer name it begins ("a" before "a.pdf"). '.' (0x2E) sorts before
  // '0' (0x30). 0xC3 read as unsigned sorts above every ASCII byte.
  std::vector<FolderEntry> entries = {{"a0", {}}, {"\xC3\xA9", {}}, {"a.pdf", {}}, {"a", {}}, {"B.pdf", {}}};
  sort_entries_by_name(entries);
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.name);
  EXPECT_EQ(names, (Paths{"B.pdf", "a", "a.pdf", "a0", "\xC3\xA9"}));
}

// Of eleven names, only three are listed. Case does not matter in the extension (Report.PDF).
// Empty files, system and hidden names, unsupported kinds, and whole .git and __MACOSX folders are
// left out, and so is a folder named like a document. A 40 MiB zip is listed with its full size.
TEST(FolderScan, LeavesOutWhatTheReadRefuses) {
  TempTree tree;
  const std::string root = tree.dir("w");
  tree.file("w/Report.PDF");
  tree.file("w/a.pdf", "1");
  tree.file("w/empty.pdf", "");
  for (const char* name : {"Thumbs.db", "~$Budget.xlsx", ".DS_Store", "notes.md", ".hidden.pdf"}) {
    tree.file(std::string("w/") + name);
  }
  tree.file("w/.git/inside.pdf");
  tree.file("w/__MACOSX/inside.pdf");
  tree.dir("w/folder.pdf");
  tree.sparse_file("w/huge.zip", 40 * 1024 * 1024);  // the read's size limit does not apply here

  auto found = scan_watch_root(root);
  ASSERT_TRUE(found);
  ASSERT_EQ(found->size(), 3u);
  EXPECT_EQ((*found)[0].rel_path, "Report.PDF");
  EXPECT_EQ((*found)[1].rel_path, "a.pdf");
  EXPECT_EQ((*found)[1].size, 1u);
  EXPECT_EQ((*found)[2].rel_path, "huge.zip");
  EXPECT_EQ((*found)[2].size, 40u * 1024 * 1024);
}

// Links are skipped whatever they lead to, while a root that is itself a link is followed.
TEST(FolderScan, SkipsLinksAndWorksBelowALinkedRoot) {
  TempTree tree;
  const std::string root = tree.dir("w");
  tree.file("w/in.pdf");
  tree.file("w/sub/deep.pdf");
  tree.file("outside/secret.pdf");
  tree.link("w/link-to-file.pdf", tree.path("w/in.pdf"));
  tree.link("w/link-to-sub", tree.path("w/sub"));
  tree.link("w/link-out", tree.path("outside"));
  tree.link("w/link-out.pdf", tree.path("outside/secret.pdf"));
  tree.link("w/dangling.pdf", tree.path("nothing"));
  EXPECT_EQ(rel_paths(root), (Paths{"in.pdf", "sub/deep.pdf"}));

  tree.link("root-link", root);
  EXPECT_EQ(rel_paths(tree.path("root-link")), (Paths{"in.pdf", "sub/deep.pdf"}));
}

TEST(FolderScan, SkipsNamesThatAreNotValidText) {
  TempTree tree;
  const std::string root = tree.dir("w");
  tree.file("w/bad\xFF.pdf");
  tree.file("w/ok.pdf");
  // The name with byte 0xFF is not valid UTF-8 and is dropped.
  EXPECT_EQ(rel_paths(root), (Paths{"ok.pdf"}));
}

// Names that are plain on Linux but that a relative path of the read cannot say are left out, and
// everything listed reads.
TEST(FolderScan, ListsOnlyWhatTheReadCanName) {
  TempTree tree;
  const std::string root = tree.dir("w");
  for (const char* name : {"w/back\\slash.pdf", "w/C:drive.pdf", "w/x:y.pdf", "w/C:/in.pdf", "w/a\\b/c.pdf",
                           "w/ok.pdf", "w/sub/C:x.pdf", "w/zone:a.pdf"}) {
    tree.file(name, name);
  }
  const Paths listed = rel_paths(root);
  // Names with a backslash, or whose first part starts with one letter and a colon, are dropped. A
  // colon elsewhere, or in a deeper part, is kept.
  EXPECT_EQ(listed, (Paths{"ok.pdf", "sub/C:x.pdf", "zone:a.pdf"}));
  for (const auto& rel_path : listed) {
    const auto bytes = read_watched_file(root, rel_path);
    ASSERT_TRUE(bytes) << rel_path << ": " << bytes.error();
    // Each file holds its own tree name, so the content proves the read reached that exact file.
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "w/" + rel_path);
  }
}

TEST(FolderScan, ListsDownToTheEighthLevel) {
  TempTree tree;
  const std::string root = tree.dir("w");
  tree.file("w/1/2/3/4/5/6/7/f.pdf");
  tree.file("w/1/2/3/4/5/6/7/8/f.pdf");
  tree.file("w/1/2/3/4/5/6/7/8/9/f.pdf");
  // Eight parts deep is listed, nine is not, which matches the read's depth limit.
  EXPECT_EQ(rel_paths(root), (Paths{"1/2/3/4/5/6/7/f.pdf"}));
}

TEST(FolderScan, StopsAfterFiveThousandEntries) {
  TempTree tree;
  const std::string root = tree.dir("w");
  // Zero-padded names make byte order match numeric order, so the first 5,000 are f00000 to
  // f04999.
  for (int i = 0; i < 6000; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "w/f%05d.pdf", i);
    tree.file(name);
  }
  const auto paths = rel_paths(root);
  ASSERT_EQ(paths.size(), 5000u);
  EXPECT_EQ(paths.front(), "f00000.pdf");
  EXPECT_EQ(paths.back(), "f04999.pdf");
  EXPECT_EQ(rel_paths(root).size(), 5000u);  // the limit counts per call
}

TEST(FolderScan, ExcludedEntriesCountTowardsTheLimit) {
  TempTree tree;
  const std::string root = tree.dir("w");
  // ".0" to ".4998" all sort before "z" and each counts although excluded. With folder z counted
  // as the 5,000th entry, neither document inside is reached.
  for (int i = 0; i < 4999; ++i) tree.file("w/." + std::to_string(i));
  tree.file("w/z/a.pdf");
  tree.file("w/z/b.pdf");
  EXPECT_EQ(rel_paths(root), Paths{});

  // One excluded entry fewer, and the first document of 'z' is the 5,000th entry.
  std::remove(tree.path("w/.0").c_str());
  EXPECT_EQ(rel_paths(root), (Paths{"z/a.pdf"}));
}

// A locked subfolder is skipped quietly. A locked root gives an empty list rather than an error,
// since rel_paths also expects success.
TEST(FolderScan, UnreadableFoldersAddNothing) {
  if (testing::running_as_root()) GTEST_SKIP() << "root reads every folder, whatever its mode";
  TempTree tree;
  const std::string root = tree.dir("w");
  tree.file("w/locked/a.pdf");
  tree.file("w/b.pdf");
  ::chmod(tree.path("w/locked").c_str(), 0);
  EXPECT_EQ(rel_paths(root), (Paths{"b.pdf"}));
  ::chmod(root.c_str(), 0);
  EXPECT_EQ(rel_paths(root), Paths{});
}

TEST(FolderScan, ModifiedMilliseconds) {
  // 1 s plus 999,900,000 ns is 1,999.9 ms, kept as 1999. Times before the epoch, even by 1 ns,
  // give 0.
  EXPECT_EQ(modified_ms_from(1, 999'900'000), 1999u);  // truncated, never rounded up
  EXPECT_EQ(modified_ms_from(0, 0), 0u);
  EXPECT_EQ(modified_ms_from(-1, 999'999'999), 0u);
  EXPECT_EQ(modified_ms_from(1'700'000'000, 123'456'789), 1'700'000'000'123u);

  TempTree tree;
  const std::string root = tree.dir("w");
  // A day before the epoch gives 0 as well.
  TempTree::set_mtime(tree.file("w/old.pdf"), -86400, 0);
  TempTree::set_mtime(tree.file("w/new.pdf"), 1, 999'900'000);
  auto found = scan_watch_root(root);
  ASSERT_TRUE(found);
  ASSERT_EQ(found->size(), 2u);
  // Listed by name, so new.pdf comes before old.pdf.
  EXPECT_EQ((*found)[0].modified_ms, 1999u);  // new.pdf
  EXPECT_EQ((*found)[1].modified_ms, 0u);     // old.pdf
}

TEST(FolderScan, Serialization) {
  EXPECT_EQ(serialize_scan_entries({}), "[]");
  // Fields are written in the order rel_path, size, modified_ms, with quotes escaped.
  EXPECT_EQ(
      serialize_scan_entries({{"a/\"q\".pdf", 3, 1999}, {"b.pdf", 1, 0}}),
      R"([{"rel_path":"a/\"q\".pdf","size":3,"modified_ms":1999},{"rel_path":"b.pdf","size":1,"modified_ms":0}])");
}

class ScanCommand : public ::testing::Test {
 protected:
  // The command finds the watch config in this settings folder.
  void SetUp() override { app.paths().set_folder(settings); }
  shell::Answer scan() { return testing::run_command(app, spawn_scan_watch_folder, "scan_watch_folder"); }
  TempTree tree;
  std::string settings = tree.path("settings");
  testing::FakeApp app;
};

// Walks one config through each state: none saved, folder missing, a file in its place, an empty
// folder, then one file. 2 s plus 5,000,000 ns gives 2005 ms. Losing the settings folder comes
// last.
TEST_F(ScanCommand, AnswersTheListOrTheFixedTexts) {
  auto answer = scan();
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.body, "No folder is being watched");

  ASSERT_TRUE(save_watch_config(settings, {tree.path("w")}));
  answer = scan();
  EXPECT_EQ(answer.body, "The watched folder can't be found");

  tree.file("w", "now a file");
  answer = scan();
  EXPECT_EQ(answer.body, "The watched path is not a folder");

  // The file is removed before a folder of the same name can be made.
  std::remove(tree.path("w").c_str());
  tree.dir("w");
  answer = scan();
  EXPECT_TRUE(answer.ok);
  EXPECT_EQ(answer.body, "[]");

  TempTree::set_mtime(tree.file("w/a.pdf", "abc"), 2, 5'000'000);
  answer = scan();
  EXPECT_TRUE(answer.ok);
  EXPECT_EQ(answer.body, R"([{"rel_path":"a.pdf","size":3,"modified_ms":2005}])");

  app.paths().set_folder(std::nullopt);
  EXPECT_EQ(scan().body, "Couldn't find the app's settings folder");
}

}  // namespace
}  // namespace brenvo::watch_folder
