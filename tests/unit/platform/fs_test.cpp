/*
 * Tests the POSIX file layer of platform/fs.h against a real temporary folder. Entry info carries
 * size, attribute bits, a reparse tag and a last-write time, and links show up as reparse points
 * when they are not followed. Beyond calls by path, open_folder, open_folder_below,
 * open_for_read_at and open_for_read_below work from descriptors. The tests check that no link
 * below an opened folder is followed, and that re-pointing or moving a path does not change what
 * an open handle refers to. Errors carry errno, and not_found() sets missing names apart from
 * other failures.
 */
#include "platform/fs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace brenvo::platform {
namespace {

// Each test gets a folder made by mkdtemp, which the destructor removes along with everything in
// it. root is canonicalised so that it compares equal with the resolved paths that
// resolve_real_path and the resolve_open_* calls return.
class Fs : public ::testing::Test {
 protected:
  Fs() {
    // mkdtemp writes into the pattern, and a std::string's data() is writable since C++17.
    std::string pattern = (std::filesystem::temp_directory_path() / "brenvo-fs-XXXXXX").string();
    EXPECT_NE(::mkdtemp(pattern.data()), nullptr);
    root = std::filesystem::canonical(pattern).string();
  }
  ~Fs() override { std::filesystem::remove_all(root); }

  std::string path(const std::string& rel) const { return root + "/" + rel; }
  // Writes content in binary mode, replacing any file already at that path, and returns the full
  // path.
  std::string file(const std::string& rel, const std::string& content = "x") const {
    std::ofstream(path(rel), std::ios::binary) << content;
    return path(rel);
  }
  std::string dir(const std::string& rel) const {
    std::filesystem::create_directories(path(rel));
    return path(rel);
  }
  // symlink stores the target as given, so a relative target such as "nowhere" is resolved against
  // the link's own folder.
  std::string link(const std::string& rel, const std::string& target) const {
    EXPECT_EQ(::symlink(target.c_str(), path(rel).c_str()), 0);
    return path(rel);
  }

  std::string root;
};

TEST_F(Fs, AttributesOfFilesFoldersAndLinks) {
  file("f", "12345");
  dir("d");
  link("to-f", path("f"));
  link("to-d", path("d"));
  link("dangling", path("nothing"));

  const auto f = file_info_no_follow(path("f"));
  ASSERT_TRUE(f);
  EXPECT_EQ(f->size, 5u);
  EXPECT_FALSE(f->is_directory());
  EXPECT_FALSE(f->is_link_entry());
  EXPECT_TRUE(file_info_no_follow(path("d"))->is_plain_folder());

  for (const char* name : {"to-f", "to-d", "dangling"}) {
    const auto info = file_info_no_follow(path(name));
    ASSERT_TRUE(info) << name;
    EXPECT_TRUE(info->is_link_entry()) << name;
    // Every link, whether it leads to a file, a folder or nothing, is a reparse point with the
    // name-surrogate tag and never a directory when it is not followed.
    EXPECT_EQ(info->attributes & kAttrReparsePoint, kAttrReparsePoint);
    EXPECT_EQ(info->reparse_tag, kReparseTagNameSurrogate);
    EXPECT_FALSE(info->is_directory()) << name;
  }
  // file_info follows the link, so it reports the target's size and no link.
  EXPECT_EQ(file_info(path("to-f"))->size, 5u);
  EXPECT_FALSE(file_info(path("to-f"))->is_link_entry());
  EXPECT_TRUE(file_info(path("to-d"))->is_plain_folder());
  const auto dangling = file_info(path("dangling"));
  ASSERT_FALSE(dangling);
  EXPECT_TRUE(dangling.error().not_found());
  // The message is the C library's text for ENOENT, followed by "(os error 2)".
  EXPECT_EQ(dangling.error().message, "No such file or directory (os error 2)");
}

TEST_F(Fs, LastWriteTime) {
  const std::string f = file("f");
  // Both the access and modification times are set to 1 s plus 999,900,000 ns after the epoch.
  // last_write keeps the nanoseconds exactly.
  const struct timespec times[2] = {{1, 999'900'000}, {1, 999'900'000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, f.c_str(), times, 0), 0);
  auto info = file_info_no_follow(f);
  EXPECT_EQ(info->last_write.seconds, 1);
  EXPECT_EQ(info->last_write.nanoseconds, 999'900'000u);
  // tv_sec -2 with 500,000,000 ns is 1.5 s before the epoch. seconds reads back as -2, not -1, so
  // the negative second is kept as the system stores it.
  const struct timespec before_1970[2] = {{-2, 500'000'000}, {-2, 500'000'000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, f.c_str(), before_1970, 0), 0);
  EXPECT_EQ(file_info(f)->last_write.seconds, -2);
}

TEST_F(Fs, CanonicalPathsAndFolders) {
  dir("d/sub");
  link("to-d", path("d"));
  link("dangling", path("nothing"));
  file("f");
  // Resolving through to-d, "sub/..", and a trailing slash gives the real folder path with none of
  // them left in.
  EXPECT_EQ(*resolve_real_path(path("to-d/sub/../sub/")), path("d/sub"));
  EXPECT_FALSE(resolve_real_path(path("dangling")));
  EXPECT_FALSE(resolve_real_path(path("missing")));

  EXPECT_TRUE(is_existing_folder(path("d")));
  EXPECT_TRUE(is_existing_folder(path("to-d")));
  EXPECT_FALSE(is_existing_folder(path("f")));
  EXPECT_FALSE(is_existing_folder(path("dangling")));
  EXPECT_FALSE(is_existing_folder(path("missing")));
}

TEST_F(Fs, PathsWithANulByteNameNothing) {
  file("a");
  // The std::string keeps the embedded NUL, while a C call would see only "a". Each function fails
  // here rather than act on that shorter path.
  const std::string with_nul = path("a") + std::string("\0/etc", 5);
  EXPECT_FALSE(file_info(with_nul));
  EXPECT_FALSE(file_info_no_follow(with_nul));
  EXPECT_FALSE(resolve_real_path(with_nul));
  EXPECT_FALSE(is_existing_folder(root + std::string("\0", 1)));
  EXPECT_FALSE(open_for_read(with_nul));
  EXPECT_FALSE(read_whole_file(with_nul));
  EXPECT_FALSE(delete_file(with_nul));
  // delete_file did not remove "a" through the shortened name.
  EXPECT_TRUE(std::filesystem::exists(path("a")));
  EXPECT_FALSE(list_folder_entries(root + std::string("\0", 1)));
}

TEST_F(Fs, ListingGivesEachEntryOnceWithItsPath) {
  file("b");
  dir("a");
  link("l", "nowhere");
  file("bad\xFF");
  auto listing = list_folder_entries(root);
  ASSERT_TRUE(listing);
  std::vector<std::string> names;
  for (const auto& item : *listing) {
    // Even the dangling link l lists without an error, so entries are read without following them.
    EXPECT_FALSE(item.error);
    EXPECT_EQ(item.path, root + "/" + item.name);
    names.push_back(item.name);
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "bad\xFF", "l"}));  // the name as the system has it

  EXPECT_TRUE(list_folder_entries(path("a"))->empty());
  EXPECT_FALSE(list_folder_entries(path("missing")));
  // A regular file cannot be listed, and neither can a missing path.
  EXPECT_FALSE(list_folder_entries(path("b")));
}

TEST_F(Fs, CreateFolders) {
  ASSERT_TRUE(create_folders(path("x/y/z")));
  EXPECT_TRUE(is_existing_folder(path("x/y/z")));
  EXPECT_TRUE(create_folders(path("x/y/z")));   // already there
  // A final separator is accepted, and so is a folder that already exists.
  EXPECT_TRUE(create_folders(path("x/y/z/")));  // a final separator
  file("x/file");
  // A file in the way fails both below it and at its own name.
  EXPECT_FALSE(create_folders(path("x/file/below")));
  EXPECT_FALSE(create_folders(path("x/file")));
}

TEST_F(Fs, OpenForReadDoesNotFollowAFinalLink) {
  file("f", "data");
  link("to-f", path("f"));
  auto opened = open_for_read(path("to-f"));
  ASSERT_FALSE(opened);
  // A link as the final part is refused with ELOOP rather than followed.
  EXPECT_EQ(opened.error().code, ELOOP);
  EXPECT_FALSE(open_for_read(path("missing")));
}

TEST_F(Fs, OpenForReadBelowFollowsNoLinkOnAnyPart) {
  dir("d/e");
  file("d/e/f", "deep");
  file("g", "top");
  link("d/to-e", path("d/e"));
  link("d/e/to-f", path("d/e/f"));
  link("root-link", root);
  // Turns an open result into the file's text, read with a limit of 100 bytes, or into "errno N",
  // so each case compares one string.
  const auto read = [](FsResult<ReadFile> opened) -> std::string {
    if (!opened) return "errno " + std::to_string(opened.error().code);
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(read_bounded(*opened, 100, bytes));
    return std::string(bytes.begin(), bytes.end());
  };
  // Each part must be a single plain name. Dot, dot-dot, an empty part, a slash inside a part, or
  // no parts at all give EINVAL. A link as a middle part gives ENOTDIR, and as the last part
  // ELOOP.
  const struct {
    std::string root;
    std::vector<std::string> parts;
    std::string answer;
  } cases[] = {
      {root, {"d", "e", "f"}, "deep"},
      {root, {"g"}, "top"},
      {path("root-link"), {"d", "e", "f"}, "deep"},  // the root itself is opened by its path
      {root, {"d", "to-e", "f"}, "errno " + std::to_string(ENOTDIR)},
      {root, {"d", "e", "to-f"}, "errno " + std::to_string(ELOOP)},
      {root, {"g", "f"}, "errno " + std::to_string(ENOTDIR)},
      {root, {"d", "missing"}, "errno " + std::to_string(ENOENT)},
      {root, {"d", "..", "g"}, "errno " + std::to_string(EINVAL)},
      {root, {"d", ".", "e", "f"}, "errno " + std::to_string(EINVAL)},
      {root, {"d", "", "e", "f"}, "errno " + std::to_string(EINVAL)},
      {root, {"d/e", "f"}, "errno " + std::to_string(EINVAL)},
      {root, {}, "errno " + std::to_string(EINVAL)},
  };
  for (const auto& c : cases) {
    std::string named = c.root;
    // Joins root and parts with | so that a failing case names itself.
    for (const auto& part : c.parts) named += "|" + part;
    EXPECT_EQ(read(open_for_read_below(c.root, c.parts)), c.answer) << named;
  }
}

// A folder opened once is looked into by its descriptor: what lies below it is found where the
// open folder is, wherever its path leads later, and no link below it is followed.
TEST_F(Fs, AnOpenFolderIsLookedIntoByItsDescriptor) {
  dir("d/e");
  file("d/f", "in d");
  file("d/e/g", "deep");
  link("d/to-e", path("d/e"));
  link("d/to-f", path("d/f"));
  ::mkfifo(path("d/pipe").c_str(), 0600);
  link("stored", path("d"));

  // Opening through the link "stored" succeeds, and the open folder resolves to d itself.
  auto folder = open_folder(path("stored"));
  ASSERT_TRUE(folder);
  EXPECT_EQ(*resolve_open_folder_path(*folder), path("d"));
  EXPECT_EQ(open_folder(path("d/f")).error().code, ENOTDIR);
  EXPECT_EQ(open_folder(path("missing")).error().code, ENOENT);

  // The path is pointed elsewhere: the open folder stays the one that was opened.
  std::filesystem::remove(path("stored"));
  // "stored" now names /, yet reads through the open folder still find d's files.
  link("stored", "/");
  const auto read = [](FsResult<ReadFile> opened) -> std::string {
    if (!opened) return "errno " + std::to_string(opened.error().code);
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(read_bounded(*opened, 100, bytes));
    return std::string(bytes.begin(), bytes.end());
  };
  EXPECT_EQ(read(open_for_read_at(*folder, "f")), "in d");
  EXPECT_EQ(read(open_for_read_at(*folder, "to-f")), "errno " + std::to_string(ELOOP));
  // Names given to open_for_read_at must not climb out of the folder, so "../f" gives EINVAL.
  EXPECT_EQ(read(open_for_read_at(*folder, "../f")), "errno " + std::to_string(EINVAL));
  auto below = open_folder_below(*folder, "e");
  ASSERT_TRUE(below);
  EXPECT_EQ(*resolve_open_folder_path(*below), path("d/e"));
  EXPECT_EQ(read(open_for_read_at(*below, "g")), "deep");
  EXPECT_EQ(open_folder_below(*folder, "to-e").error().code, ENOTDIR);  // a link is not followed
  EXPECT_EQ(open_folder_below(*folder, "f").error().code, ENOTDIR);
  // Empty, dot, dot-dot, and a name with a trailing slash are each refused with EINVAL.
  for (const char* bad : {"", ".", "..", "e/"})
    EXPECT_EQ(open_folder_below(*folder, bad).error().code, EINVAL) << bad;

  EXPECT_TRUE(entry_info_below(*folder, "to-e")->is_link_entry());
  EXPECT_EQ(entry_info_below(*folder, "f")->size, 4u);
  // entry_info_below does not open the entry, so a FIFO is reported as a device without blocking.
  EXPECT_TRUE(entry_info_below(*folder, "pipe")->is_device());
  EXPECT_EQ(entry_info_below(*folder, "gone").error().code, ENOENT);

  auto listing = list_open_folder(*folder);
  ASSERT_TRUE(listing);
  std::vector<std::string> names;
  for (const auto& item : *listing) {
    ASSERT_FALSE(item.error);
    ASSERT_TRUE(item.info) << item.name;
    // The suffixes mark links and folders, so one sorted list checks both names and kinds.
    names.push_back(item.name + (item.info->is_link_entry() ? "@" : item.info->is_directory() ? "/" : ""));
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"e/", "f", "pipe", "to-e@", "to-f@"}));
}

// A folder that may be entered but not listed is held open all the same: names below it are
// looked up, and only its listing fails.
TEST_F(Fs, UnreadableFolderStillOpens) {
  if (::geteuid() == 0) GTEST_SKIP() << "root lists every folder, whatever its mode";
  dir("locked");
  file("locked/f", "x");
  ::chmod(path("locked").c_str(), 0300);  // may be entered, not listed
  auto folder = open_folder(path("locked"));
  ASSERT_TRUE(folder);
  // Listing needs read permission on the folder, which mode 0300 lacks, while opening a name below
  // it needs only search permission.
  EXPECT_EQ(list_open_folder(*folder).error().code, EACCES);
  EXPECT_TRUE(open_for_read_at(*folder, "f"));
  ::chmod(path("locked").c_str(), 0755);
}

// Any change another program makes shows in the stamp: an edit that keeps the size and the
// modification time, a replacement.
TEST_F(Fs, FileStampsTellChanges) {
  const std::string f = file("f", "abc");
  const auto first = file_stamp(f);
  ASSERT_TRUE(first);
  // The edit below falls in a later tick of the file system's clock than the file was made in.
  for (;;) {
    const auto probe = file_stamp(file("probe"));
    ASSERT_TRUE(probe);
    if (probe->changed != first->changed) break;
  }
  EXPECT_EQ(first->size, 3u);
  // An unchanged file gives an equal stamp.
  EXPECT_EQ(*file_stamp(f), *first);
  EXPECT_EQ(file_stamp(path("missing")).error().code, ENOENT);

  // f's original modification time, put back after the edit.
  const struct timespec times[2] = {
      {first->modified.seconds, static_cast<long>(first->modified.nanoseconds)},
      {first->modified.seconds, static_cast<long>(first->modified.nanoseconds)}};
  // Same size and new content, with the modification time restored right after, so only the change
  // time can tell.
  file("f", "xyz");
  ASSERT_EQ(::utimensat(AT_FDCWD, f.c_str(), times, 0), 0);
  const auto edited = file_stamp(f);
  EXPECT_EQ(edited->modified, first->modified);
  EXPECT_NE(*edited, *first);  // the change time moved

  file("g", "xyz");
  // rename puts a different file at f's path. Its file_id differs even though the path and size
  // are the same.
  std::filesystem::rename(path("g"), f);
  EXPECT_NE(file_stamp(f)->file_id, edited->file_id);
}

TEST_F(Fs, ReadBoundedStopsAtTheLimitOrTheEnd) {
  const std::string content(200'000, 'q');
  file("f", content);
  {
    auto opened = open_for_read(path("f"));
    ASSERT_TRUE(opened);
    std::vector<std::uint8_t> buffer;
    buffer.reserve(content.size());
    // The 200,000-byte file is under the limit of 1,000,000, so it is read whole.
    ASSERT_TRUE(read_bounded(*opened, 1'000'000, buffer));
    EXPECT_EQ(buffer.size(), content.size());
    EXPECT_EQ(buffer.capacity(), content.size());  // the reserved room was enough
  }
  {
    auto opened = open_for_read(path("f"));
    std::vector<std::uint8_t> buffer = {'>'};
    // A limit of 70,001 stops well before the end of the 200,000-byte file. The bytes go after the
    // existing '>', making 70,002.
    ASSERT_TRUE(read_bounded(*opened, 70'001, buffer));
    EXPECT_EQ(buffer.size(), 70'002u);  // appended after what was there
    EXPECT_EQ(buffer[0], '>');
    EXPECT_EQ(buffer[1], 'q');
  }
  {
    dir("d");
    const int fd = ::open(path("d").c_str(), O_RDONLY | O_DIRECTORY);
    // A folder descriptor wrapped as a ReadFile. Reading it fails and leaves the buffer untouched.
    ReadFile folder(fd);
    std::vector<std::uint8_t> buffer;
    EXPECT_FALSE(read_bounded(folder, 10, buffer));  // EISDIR
    EXPECT_TRUE(buffer.empty());
  }
}

TEST_F(Fs, OpenFilePathIsWhereTheFileIsNow) {
  dir("d");
  file("d/f", "x");
  auto opened = open_for_read(path("d/f"));
  ASSERT_TRUE(opened);
  EXPECT_EQ(*resolve_open_file_path(*opened), path("d/f"));
  std::filesystem::rename(path("d"), path("moved"));
  // The path is looked up from the open descriptor each time, so it follows the rename of d.
  EXPECT_EQ(*resolve_open_file_path(*opened), path("moved/f"));

  ReadFile moved_from = std::move(*opened);
  // Moving out leaves the source holding descriptor -1. After close, the moved-to handle has no
  // path left to resolve.
  EXPECT_EQ(opened->fd(), -1);
  moved_from.close();
  EXPECT_FALSE(resolve_open_file_path(moved_from));
}

TEST_F(Fs, ReadWholeFileFollowsLinks) {
  // Content with a NUL in the middle comes back whole, all three bytes.
  file("f", std::string("a\0b", 3));
  link("to-f", path("f"));
  EXPECT_EQ(*read_whole_file(path("to-f")), std::string("a\0b", 3));
  EXPECT_EQ(*read_whole_file(file("empty", "")), "");
  EXPECT_TRUE(read_whole_file(path("missing")).error().not_found());
  // A folder cannot be read as a file.
  EXPECT_FALSE(read_whole_file(dir("d")));
}

TEST_F(Fs, DeleteTellsNotFoundApart) {
  file("f");
  ASSERT_TRUE(delete_file(path("f")));
  EXPECT_FALSE(std::filesystem::exists(path("f")));
  EXPECT_TRUE(delete_file(path("f")).error().not_found());             // ENOENT
  EXPECT_TRUE(delete_file(path("missing/f")).error().not_found());     // ENOENT on the way
  EXPECT_TRUE(delete_file(file("g") + "/below").error().not_found());  // ENOTDIR
  const auto folder = delete_file(dir("d"));
  ASSERT_FALSE(folder);
  // Deleting a folder fails, but not as not found.
  EXPECT_FALSE(folder.error().not_found());
  file("ro");
  ::chmod(path("ro").c_str(), 0444);
  // The file's read-only mode does not stop its deletion, which depends on the folder's
  // permissions.
  EXPECT_TRUE(delete_file(path("ro")));
  link("l", path("target"));
  EXPECT_TRUE(delete_file(path("l")));  // the link goes, not what it names
}

}  // namespace
}  // namespace brenvo::platform
