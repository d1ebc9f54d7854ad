/*
 * Tests the watch folder's file rules: which names are skipped, which extensions count as
 * documents, and how a watched path is opened and checked. The opened root keeps a folder handle,
 * and later reads go through that handle rather than the path.
 */
#include "watch_folder/document_rules.h"

#include <gtest/gtest.h>

#include "temp_tree.h"

namespace brenvo::watch_folder {
namespace {

using testing::TempTree;

TEST(DocumentRules, ExcludedNames) {
  const struct {
    std::string name;
    bool excluded;
  } cases[] = {
      {"", true},
      {".", true},
      {"..", true},
      {".hidden.pdf", true},
      {"~", false},
      {"~$budget.xlsx", true},
      {"~budget.xlsx", false},
      {"Thumbs.db", true},
      {"THUMBS.DB", true},
      {"Desktop.ini", true},
      {"__MACOSX", true},
      {"EhThumbs.db", true},
      {"Icon\r", true},
      {"Icon", false},
      {"thumbs.db.pdf", false},
      {"desktop.ini ", false},
      {"DESKTOP.\xC4\xB0NI", false},  // only ASCII letters fold
      {"a.pdf", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_excluded_name(c.name), c.excluded) << '"' << c.name << '"';
}

// The extension after the last dot decides, in any case; a name that is nothing but a leading dot
// and an extension is refused, yet "..pdf" is accepted.
TEST(DocumentRules, SupportedKinds) {
  for (const char* name :
       {"report.PDF", "Photo.JpEg", "a.b.c.heic", "scan.pdf.zip", "x.csv", "x.tsv", "x.txt", "x.xls",
        "x.xlsx", "x.ofx", "x.qfx", "x.qbo", "x.jpg", "x.png", "x.webp", "..pdf"}) {
    EXPECT_TRUE(is_supported_kind(name)) << name;
  }
  // A trailing space or anything after a colon leaves no supported extension.
  for (const char* name : {"report", "report.", ".pdf", "report.pdf ", "report.tiff", "archive.tar.gz",
                           "notes.md", "data.csv.bak", "a.pdf:zone", ""}) {
    EXPECT_FALSE(is_supported_kind(name)) << name;
  }
}

// Turns both outcomes into one string, so each table entry states its success path or its refusal
// text.
std::string root_or_refusal(const std::string& folder) {
  auto root = open_watch_root(folder);
  return root ? root->real_path : "refused: " + root.error();
}

// Links are followed, through chains, to the real folder; a path through or to a file, a missing
// target and a dangling link are refused. A path that resolves to "/" counts as no folder at all.
TEST(DocumentRules, OpenWatchRoot) {
  TempTree tree;
  const std::string docs = tree.dir("Docs");
  tree.file("file.pdf");
  tree.link("to-docs", docs);
  tree.link("to-file", tree.path("file.pdf"));
  tree.link("dangling", tree.path("nowhere"));
  tree.link("to-link", tree.path("to-docs"));
  tree.link("to-root", "/");
  const struct {
    std::string folder;
    std::string answer;
  } cases[] = {
      {docs, docs},
      {docs + "/", docs},
      {tree.path("to-docs"), docs},
      {tree.path("to-link"), docs},
      {tree.path("file.pdf"), "refused: The watched path is not a folder"},
      {tree.path("to-file"), "refused: The watched path is not a folder"},
      {tree.path("missing"), "refused: The watched folder can't be found"},
      {tree.path("dangling"), "refused: The watched folder can't be found"},
      {tree.path("file.pdf/below"), "refused: The watched folder can't be found"},
      // The folder opened is checked, as the dialog checks a choice.
      {tree.path("to-root"), "refused: No folder is being watched"},
      {"/", "refused: No folder is being watched"},
  };
  for (const auto& c : cases) EXPECT_EQ(root_or_refusal(c.folder), c.answer) << c.folder;
}

// What was checked is what is used: the root stays the folder opened when the stored path is
// pointed elsewhere afterwards, so nothing below the new target is reached through it.
TEST(DocumentRules, TheOpenRootOutlivesItsPath) {
  TempTree tree;
  const std::string docs = tree.dir("Docs");
  tree.file("Docs/sub/a.pdf", "in docs");
  tree.file("Other/sub/a.pdf", "in other");
  tree.link("stored", docs);
  auto root = open_watch_root(tree.path("stored"));
  ASSERT_TRUE(root) << root.error();
  // The stored link now points at Other, but the root opened before keeps its real path and
  // handle.
  std::filesystem::remove(tree.path("stored"));
  tree.link("stored", tree.path("Other"));
  EXPECT_EQ(root->real_path, docs);
  // Both opens are relative to the held folder handle, so the new target of the link is never
  // reached.
  auto sub = platform::open_folder_below(root->folder, "sub");
  ASSERT_TRUE(sub);
  auto file = platform::open_for_read_at(*sub, "a.pdf");
  ASSERT_TRUE(file);
  std::vector<std::uint8_t> bytes;
  // The bound of 100 is above the 7 bytes written, so the whole file is read.
  ASSERT_TRUE(platform::read_bounded(*file, 100, bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "in docs");
}

}  // namespace
}  // namespace brenvo::watch_folder
