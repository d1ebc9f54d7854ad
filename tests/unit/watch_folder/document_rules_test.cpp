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

TEST(DocumentRules, SupportedKinds) {
  for (const char* name :
       {"report.PDF", "Photo.JpEg", "a.b.c.heic", "scan.pdf.zip", "x.csv", "x.tsv", "x.txt", "x.xls",
        "x.xlsx", "x.ofx", "x.qfx", "x.qbo", "x.jpg", "x.png", "x.webp", "..pdf"}) {
    EXPECT_TRUE(is_supported_kind(name)) << name;
  }
  for (const char* name : {"report", "report.", ".pdf", "report.pdf ", "report.tiff", "archive.tar.gz",
                           "notes.md", "data.csv.bak", "a.pdf:zone", ""}) {
    EXPECT_FALSE(is_supported_kind(name)) << name;
  }
}

TEST(DocumentRules, ResolveWatchRoot) {
  TempTree tree;
  const std::string docs = tree.dir("Docs");
  tree.file("file.pdf");
  tree.link("to-docs", docs);
  tree.link("to-file", tree.path("file.pdf"));
  tree.link("dangling", tree.path("nowhere"));
  tree.link("to-link", tree.path("to-docs"));

  EXPECT_EQ(*resolve_watch_root(docs), docs);
  EXPECT_EQ(*resolve_watch_root(docs + "/"), docs);
  EXPECT_EQ(*resolve_watch_root(tree.path("to-docs")), docs);
  EXPECT_EQ(*resolve_watch_root(tree.path("to-link")), docs);
  EXPECT_EQ(resolve_watch_root(tree.path("file.pdf")).error(), "The watched path is not a folder");
  EXPECT_EQ(resolve_watch_root(tree.path("to-file")).error(), "The watched path is not a folder");
  EXPECT_EQ(resolve_watch_root(tree.path("missing")).error(), "The watched folder can't be found");
  EXPECT_EQ(resolve_watch_root(tree.path("dangling")).error(), "The watched folder can't be found");
}

}  // namespace
}  // namespace brenvo::watch_folder
