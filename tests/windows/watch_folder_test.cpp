// The watched folder's choice, scan and read on the Windows file-system layer: canonical "\\?\"
// roots, both separators in relative paths, letter case, and the system's own files.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "platform/folders.h"
#include "platform/fs.h"
#include "watch_folder/document_rules.h"
#include "watch_folder/file_read.h"
#include "watch_folder/folder_choice.h"
#include "watch_folder/folder_scan.h"
#include "windows/scratch_folder.h"

namespace brenvo::watch_folder {
namespace {

using test::ScratchFolder;

// Builds Docs with a subfolder, a folder named like a document, and files that the scan or read
// should refuse, plus outside.pdf beside Docs for escape checks.
class WatchedFolder : public testing::Test {
 protected:
  void SetUp() override {
    // Folders are made before put, because an ofstream does not create missing parent folders.
    ASSERT_TRUE(platform::create_folders(scratch_.path("Docs\\Sub")).ok());
    ASSERT_TRUE(platform::create_folders(scratch_.path("Docs\\folder.pdf")).ok());
    put("Docs\\a.pdf", "pdf-a");
    put("Docs\\Sub\\b.csv", "x,y");
    put("Docs\\empty.txt", "");
    put("Docs\\.hidden.pdf", "h");
    put("Docs\\desktop.ini", "i");
    put("Docs\\tool.exe", "MZ");
    put("outside.pdf", "out");
  }
  void put(const std::string& below, std::string_view content) {
    // u8path reads the UTF-8 path correctly on Windows; the temporary stream closes at the end of
    // the statement, so the file is complete before the next step.
    std::ofstream(std::filesystem::u8path(scratch_.path(below)), std::ios::binary) << content;
  }
  std::string docs() const { return scratch_.path("Docs"); }

  ScratchFolder scratch_;
};

TEST_F(WatchedFolder, ScanListsTheDocumentsBelowTheCanonicalRoot) {
  const auto entries = scan_watch_root(docs());
  ASSERT_TRUE(entries.ok()) << entries.error();
  std::vector<std::string> paths;
  for (const auto& entry : *entries) paths.push_back(entry.rel_path);
  // Only two of the files are listed: the empty, hidden, desktop.ini and exe files and the folder
  // named folder.pdf are left out. Paths use forward slashes, and "Sub" sorts before "a" because
  // uppercase letters come first in byte order.
  EXPECT_EQ(paths, (std::vector<std::string>{"Sub/b.csv", "a.pdf"}));
  // 5 is the length of "pdf-a".
  EXPECT_EQ((*entries)[1].size, 5u);
  EXPECT_GT((*entries)[1].modified_ms, 0u);

  // Other letter case and forward slashes name the same folder.
  const auto again = scan_watch_root(scratch_.path("docs/"));
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again->size(), 2u);
}

TEST_F(WatchedFolder, RootFailures) {
  EXPECT_EQ(open_watch_root(scratch_.path("missing")).error(), "The watched folder can't be found");
  EXPECT_EQ(open_watch_root(scratch_.path("outside.pdf")).error(), "The watched path is not a folder");
  EXPECT_EQ(open_watch_root("C:\\").error(), "No folder is being watched");  // the folder opened is checked
  const auto root = open_watch_root(docs());
  ASSERT_TRUE(root.ok());
  EXPECT_TRUE(root->real_path.starts_with("\\\\?\\"))
      << root->real_path;  // the final path as the system gives it
}

// The root opened once is looked into from its final path: folders and files below it, a file in a
// folder's place refused, and its listing read from the open folder.
TEST_F(WatchedFolder, TheOpenRootIsLookedIntoFromItsFinalPath) {
  // Opening below the root refuses a file in a folder's place and "..", so lookups cannot leave
  // the opened folder.
  auto root = open_watch_root(docs());
  ASSERT_TRUE(root.ok()) << root.error();
  auto sub = platform::open_folder_below(root->folder, "Sub");
  ASSERT_TRUE(sub.ok());
  EXPECT_EQ(platform::resolve_open_folder_path(*sub).value(), platform::join_path(root->real_path, "Sub"));
  EXPECT_FALSE(platform::open_folder_below(root->folder, "a.pdf").ok());
  EXPECT_FALSE(platform::open_folder_below(root->folder, "..").ok());
  auto file = platform::open_for_read_at(*sub, "b.csv");
  ASSERT_TRUE(file.ok());
  std::vector<std::uint8_t> bytes;
  // The bound of 100 bytes is above the 3-byte file, so the whole content is read.
  ASSERT_TRUE(platform::read_bounded(*file, 100, bytes).ok());
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "x,y");
  EXPECT_TRUE(platform::entry_info_below(root->folder, "folder.pdf")->is_directory());
  EXPECT_EQ(platform::entry_info_below(root->folder, "a.pdf")->size, 5u);

  // Unlike the scan, the listing shows every entry, hidden and system files included; names are
  // sorted because no listing order is assumed, and "\\" marks folders.
  const auto listing = platform::list_open_folder(root->folder);
  ASSERT_TRUE(listing.ok()) << listing.error().message;
  std::vector<std::string> names;
  for (const auto& item : *listing) {
    ASSERT_FALSE(item.error);
    ASSERT_TRUE(item.info.has_value()) << item.name;
    names.push_back(item.name + (item.info->is_directory() ? "\\" : ""));
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".hidden.pdf", "Sub\\", "a.pdf", "desktop.ini", "empty.txt",
                                             "folder.pdf\\", "tool.exe"}));
}

// The settings file's stamp changes with every write and with a replacement.
TEST_F(WatchedFolder, FileStampsTellChanges) {
  put("watch_folder.json", "{}");
  // Two stamps of the unchanged file compare equal; a replacement by rename gives a different
  // file_id even though the name is the same.
  const auto first = platform::file_stamp(scratch_.path("watch_folder.json"));
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(first->size, 2u);
  EXPECT_EQ(platform::file_stamp(scratch_.path("watch_folder.json")).value(), *first);
  put("other.json", "[]");
  ASSERT_TRUE(
      platform::rename_replacing(scratch_.path("other.json"), scratch_.path("watch_folder.json")).ok());
  EXPECT_NE(platform::file_stamp(scratch_.path("watch_folder.json"))->file_id, first->file_id);
  EXPECT_FALSE(platform::file_stamp(scratch_.path("missing.json")).ok());
}

TEST_F(WatchedFolder, ReadTakesBothSeparatorsAndRefusesEscapes) {
  // Errors become "error: " plus the message, so each expectation is one string.
  const auto read = [&](std::string_view rel) -> std::string {
    const auto bytes = read_watched_file(docs(), std::string(rel));
    return bytes ? std::string(bytes->begin(), bytes->end()) : "error: " + bytes.error();
  };
  EXPECT_EQ(read("a.pdf"), "pdf-a");
  EXPECT_EQ(read("Sub\\b.csv"), "x,y");
  EXPECT_EQ(read("sub/B.CSV"), "x,y");  // the file system ignores letter case
  EXPECT_EQ(read("..\\outside.pdf"), "error: path escapes the watched folder");
  EXPECT_EQ(read("C:\\outside.pdf"), "error: absolute paths are not allowed");
  // A drive-relative path without a separator and a UNC path are refused as absolute too.
  EXPECT_EQ(read("C:outside.pdf"), "error: absolute paths are not allowed");
  EXPECT_EQ(read("\\\\server\\share\\a.pdf"), "error: absolute paths are not allowed");
  EXPECT_EQ(read("missing.pdf"), "error: File not found");
  EXPECT_EQ(read("folder.pdf"), "error: Not a file");
  EXPECT_EQ(read("tool.exe"), "error: Brenvo can't read this kind of file");
  // The name matches in another letter case and is refused with a message different from the
  // exe's.
  EXPECT_EQ(read("Desktop.ini"), "error: not a document");
  // An empty file reads as zero bytes, not as an error.
  EXPECT_EQ(read("empty.txt"), "");
}

TEST_F(WatchedFolder, PickRefusesRootsAndTheProfile) {
  const std::string whole_disk = "Choose a folder of documents, not the whole disk";
  const std::string whole_home = "Choose a folder of documents, not your whole home folder";
  for (const char* root : {"C:\\", "C:/", "\\\\server\\share", "\\\\server\\share\\", "\\\\?\\C:\\"}) {
    const char* refusal = check_pick_allowed(root, std::nullopt);
    // The null check comes first because comparing a null char pointer with a std::string would
    // construct a string from null.
    ASSERT_NE(refusal, nullptr) << root;
    EXPECT_EQ(refusal, whole_disk) << root;
  }
  EXPECT_EQ(check_pick_allowed(docs(), std::nullopt), nullptr);

  const auto profile = platform::known_folder_path(platform::KnownFolder::Profile);
  ASSERT_TRUE(profile.has_value());
  std::string other_case = *profile;
  // Casting to unsigned char keeps toupper defined for bytes above 127.
  for (char& c : other_case) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Same case, upper case, a trailing separator and a detour through "Documents\\.." all name the
  // profile, so each must be refused.
  for (const std::string& picked : {*profile, other_case, *profile + "\\", *profile + "\\Documents\\.."}) {
    const char* refusal = check_pick_allowed(picked, profile);
    ASSERT_NE(refusal, nullptr) << picked;
    EXPECT_EQ(refusal, whole_home) << picked;
  }
  EXPECT_EQ(check_pick_allowed(docs(), profile), nullptr);
  // The label is the folder's last path component.
  EXPECT_EQ(folder_label(docs()), "Docs");
}

}  // namespace
}  // namespace brenvo::watch_folder
