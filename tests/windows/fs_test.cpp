// The file-system layer on the system's own files: attributes, canonical paths, listings,
// whole-file writes (of one buffer and of parts), reads, deletes, read-only files and the
// system's error texts.

#include "platform/fs.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "base/utf8.h"
#include "platform/whole_file_writer.h"
#include "windows/scratch_folder.h"

namespace brenvo::platform {
namespace {

using test::ScratchFolder;

void put_file(const std::string& path, std::string_view content) {
  std::ofstream out(std::filesystem::u8path(path), std::ios::binary);
  out << content;
}

std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  const auto listing = list_folder_entries(folder);
  EXPECT_TRUE(listing.ok());
  if (!listing) return names;
  for (const auto& item : *listing) {
    EXPECT_FALSE(item.error);
    EXPECT_EQ(item.path, join_path(folder, item.name));
    names.push_back(item.name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool set_read_only(const std::string& path) {
  return ::SetFileAttributesW(std::filesystem::u8path(path).c_str(), FILE_ATTRIBUTE_READONLY);
}

// "<the system's description> (os error <code>)", the description without the final line break.
void expect_error_text(const FsError& error, int code) {
  EXPECT_EQ(error.code, code);
  const std::string suffix = " (os error " + std::to_string(code) + ")";
  ASSERT_GT(error.message.size(), suffix.size()) << error.message;
  EXPECT_TRUE(error.message.ends_with(suffix)) << error.message;
  const char last = error.message[error.message.size() - suffix.size() - 1];
  EXPECT_TRUE(last != '\n' && last != '\r' && last != ' ') << error.message;
  EXPECT_EQ(error.message, os_error_text(code));
}

TEST(FileInfo, ReadsAttributesSizeAndTime) {
  ScratchFolder scratch;
  put_file(scratch.path("a.pdf"), "12345");
  ASSERT_TRUE(create_folders(scratch.path("sub")).ok());

  const auto file = file_info_no_follow(scratch.path("a.pdf"));
  ASSERT_TRUE(file.ok());
  EXPECT_FALSE(file->is_directory());
  EXPECT_FALSE(file->is_link_entry());
  EXPECT_EQ(file->reparse_tag, 0u);
  EXPECT_EQ(file->size, 5u);
  EXPECT_LT(std::abs(file->last_write.seconds - static_cast<std::int64_t>(std::time(nullptr))), 86400);
  EXPECT_LT(file->last_write.nanoseconds, 1000000000u);

  const auto folder = file_info(scratch.path("sub"));
  ASSERT_TRUE(folder.ok());
  EXPECT_TRUE(folder->is_plain_folder());
  EXPECT_TRUE(is_existing_folder(scratch.path("sub")));
  EXPECT_FALSE(is_existing_folder(scratch.path("a.pdf")));
  EXPECT_FALSE(is_existing_folder(scratch.path("missing")));
}

TEST(FileInfo, MissingObjectsAreNotFound) {
  ScratchFolder scratch;
  const auto file = file_info_no_follow(scratch.path("missing.pdf"));
  ASSERT_FALSE(file.ok());
  EXPECT_TRUE(file.error().not_found());
  expect_error_text(file.error(), ERROR_FILE_NOT_FOUND);

  const auto below = file_info(scratch.path("missing\\a.pdf"));
  ASSERT_FALSE(below.ok());
  EXPECT_TRUE(below.error().not_found());
  expect_error_text(below.error(), ERROR_PATH_NOT_FOUND);

  EXPECT_FALSE(resolve_real_path(scratch.path("missing")).ok());
  EXPECT_FALSE(open_for_read(scratch.path("missing.pdf")).ok());
  EXPECT_FALSE(read_whole_file(scratch.path("missing.pdf")).ok());
}

TEST(FileInfo, PathsThatCannotReachTheSystem) {
  // A NUL would cut the path short; bytes of no UTF-8 form cannot become UTF-16.
  const auto nul = file_info(std::string("C:\\a\0b", 6));
  ASSERT_FALSE(nul.ok());
  expect_error_text(nul.error(), ERROR_INVALID_NAME);
  const auto bytes = write_whole_file("C:\\\xFF.txt", "x");
  ASSERT_FALSE(bytes.ok());
  expect_error_text(bytes.error(), ERROR_NO_UNICODE_TRANSLATION);
  EXPECT_FALSE(bytes.error().not_found());
}

TEST(CanonicalPath, IsTheFinalPathOfTheObject) {
  ScratchFolder scratch;
  ASSERT_TRUE(create_folders(scratch.path("Docs\\Inner")).ok());
  put_file(scratch.path("Docs\\Inner\\Report.pdf"), "x");

  const auto root = resolve_real_path(scratch.path("Docs"));
  ASSERT_TRUE(root.ok()) << root.error().message;
  EXPECT_TRUE(is_absolute_path(*root)) << *root;
  const auto file = resolve_real_path(scratch.path("Docs\\Inner\\Report.pdf"));
  ASSERT_TRUE(file.ok());
  EXPECT_TRUE(path_starts_with(*file, *root)) << *file << " " << *root;
  EXPECT_EQ(last_component(*file), "Report.pdf");

  // Other letter case, forward slashes and ".." reach the same object and the same text.
  std::string other = scratch.path("docs/inner/../INNER/report.PDF");
  EXPECT_EQ(resolve_real_path(other).value(), *file);

  // The canonical path opens again, and an open file reports it too.
  auto open = open_for_read(*file);
  ASSERT_TRUE(open.ok()) << open.error().message;
  EXPECT_EQ(resolve_open_file_path(*open).value(), *file);
}

TEST(Listing, GivesEveryEntryOnceWithItsSystemName) {
  ScratchFolder scratch;
  put_file(scratch.path("a.pdf"), "x");
  put_file(scratch.path("caf\u00e9 \U0001F600.txt"), "x");
  ASSERT_TRUE(create_folders(scratch.path("Sub")).ok());
  EXPECT_EQ(names_in(scratch.path()), (std::vector<std::string>{"Sub", "a.pdf", "caf\u00e9 \U0001F600.txt"}));
  EXPECT_TRUE(names_in(scratch.path("Sub")).empty());

  const auto missing = list_folder_entries(scratch.path("missing"));
  ASSERT_FALSE(missing.ok());
  EXPECT_TRUE(missing.error().not_found());
  EXPECT_FALSE(list_folder_entries(scratch.path("a.pdf")).ok());
}

TEST(Listing, ANameWithALoneSurrogateIsCarriedButNotValidUnicode) {
  if (test::running_under_wine()) {
    GTEST_SKIP()
        << "needs real Windows: wine keeps names as UTF-8 on the host, where a lone surrogate has no form";
  }
  ScratchFolder scratch;
  const std::wstring name = std::wstring(L"odd") + wchar_t(0xD800) + L".pdf";
  const HANDLE file = ::CreateFileW((scratch.root() / name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  ::CloseHandle(file);
  const auto names = names_in(scratch.path());
  ASSERT_EQ(names, std::vector<std::string>{"odd\xED\xA0\x80.pdf"});
  EXPECT_FALSE(is_valid_utf8(names[0]));
  EXPECT_TRUE(file_info_no_follow(join_path(scratch.path(), names[0])).ok());
}

TEST(CreateFolders, MakesEveryMissingParent) {
  ScratchFolder scratch;
  ASSERT_TRUE(create_folders(scratch.path("a\\b/c")).ok());
  EXPECT_TRUE(is_existing_folder(scratch.path("a\\b\\c")));
  EXPECT_TRUE(create_folders(scratch.path("a\\b\\c\\")).ok());  // existing: success
  EXPECT_TRUE(create_folders(scratch.path("a")).ok());

  put_file(scratch.path("file"), "x");
  const auto blocked = create_folders(scratch.path("file\\below"));
  ASSERT_FALSE(blocked.ok());
  EXPECT_FALSE(blocked.error().not_found());
  EXPECT_FALSE(is_existing_folder(scratch.path("file\\below")));
}

TEST(WholeFileWrite, ReplacesTheFileAndLeavesNoSibling) {
  ScratchFolder scratch;
  const std::string target = scratch.path("watch_folder.json");
  ASSERT_TRUE(write_whole_file(target, "first").ok());
  EXPECT_EQ(read_whole_file(target).value(), "first");
  ASSERT_TRUE(write_whole_file(target, "second, longer").ok());
  EXPECT_EQ(read_whole_file(target).value(), "second, longer");
  ASSERT_TRUE(write_whole_file(target, "").ok());
  EXPECT_EQ(read_whole_file(target).value(), "");
  std::string binary(70000, '\0');
  for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 7);
  ASSERT_TRUE(write_whole_file(target, binary).ok());
  EXPECT_EQ(read_whole_file(target).value(), binary);  // no text-mode translation
  EXPECT_EQ(names_in(scratch.path()), std::vector<std::string>{"watch_folder.json"});

  const auto no_folder = write_whole_file(scratch.path("missing\\a.json"), "x");
  ASSERT_FALSE(no_folder.ok());
  EXPECT_TRUE(no_folder.error().not_found());
  expect_error_text(no_folder.error(), ERROR_PATH_NOT_FOUND);
}

TEST(WholeFileWrite, PartsReachTheTargetOnlyAtTheCommit) {
  ScratchFolder scratch;
  const std::string target = scratch.path("big.pdf");
  put_file(target, "old");
  const auto part = [](std::string_view text) {
    return std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  };
  {
    auto dropped = WholeFileWriter::create(target);
    ASSERT_TRUE(dropped.ok());
    ASSERT_TRUE(dropped->write(part("never seen")).ok());
    EXPECT_EQ(names_in(scratch.path()).size(), 2u);  // the target and the sibling
  }
  EXPECT_EQ(names_in(scratch.path()), std::vector<std::string>{"big.pdf"});
  EXPECT_EQ(read_whole_file(target).value(), "old");

  auto file = WholeFileWriter::create(target);
  ASSERT_TRUE(file.ok());
  ASSERT_TRUE(file->write(part("%PDF")).ok());
  ASSERT_TRUE(file->write(part("")).ok());
  ASSERT_TRUE(file->write(part("-1.7\r\n")).ok());
  EXPECT_EQ(read_whole_file(target).value(), "old");
  ASSERT_TRUE(file->commit().ok());
  EXPECT_EQ(read_whole_file(target).value(), "%PDF-1.7\r\n");
  EXPECT_EQ(names_in(scratch.path()), std::vector<std::string>{"big.pdf"});
  EXPECT_FALSE(file->write(part("more")).ok());

  // A read-only target is refused before any sibling exists.
  ASSERT_TRUE(set_read_only(target));
  const auto refused = WholeFileWriter::create(target);
  ASSERT_FALSE(refused.ok());
  expect_error_text(refused.error(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(names_in(scratch.path()), std::vector<std::string>{"big.pdf"});
}

TEST(WholeFileWrite, RenameReplacesAnExistingTarget) {
  ScratchFolder scratch;
  put_file(scratch.path("from"), "new");
  put_file(scratch.path("to"), "old");
  ASSERT_TRUE(rename_replacing(scratch.path("from"), scratch.path("to")).ok());
  EXPECT_EQ(read_whole_file(scratch.path("to")).value(), "new");
  EXPECT_EQ(names_in(scratch.path()), std::vector<std::string>{"to"});
  const auto gone = rename_replacing(scratch.path("from"), scratch.path("to"));
  ASSERT_FALSE(gone.ok());
  EXPECT_TRUE(gone.error().not_found());
}

TEST(ReadOnlyFiles, AreNotOverwrittenButCanBeDeleted) {
  ScratchFolder scratch;
  const std::string target = scratch.path("locked.json");
  put_file(target, "kept");
  ASSERT_TRUE(set_read_only(target));

  const auto written = write_whole_file(target, "lost?");
  ASSERT_FALSE(written.ok());
  expect_error_text(written.error(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(read_whole_file(target).value(), "kept");
  EXPECT_EQ(names_in(scratch.path()), std::vector<std::string>{"locked.json"});

  ASSERT_TRUE(delete_file(target).ok());
  EXPECT_FALSE(file_info(target).ok());
  const auto again = delete_file(target);
  ASSERT_FALSE(again.ok());
  EXPECT_TRUE(again.error().not_found());
  expect_error_text(again.error(), ERROR_FILE_NOT_FOUND);
}

TEST(FileDeletion, RefusesAFolder) {
  ScratchFolder scratch;
  ASSERT_TRUE(create_folders(scratch.path("sub")).ok());
  const auto deleted = delete_file(scratch.path("sub"));
  ASSERT_FALSE(deleted.ok());
  EXPECT_FALSE(deleted.error().not_found());
  EXPECT_TRUE(is_existing_folder(scratch.path("sub")));
}

TEST(BoundedRead, StopsAtTheLimitOrTheEnd) {
  ScratchFolder scratch;
  const std::string content(10000, 'z');
  put_file(scratch.path("a.txt"), content);

  auto file = open_for_read(scratch.path("a.txt"));
  ASSERT_TRUE(file.ok());
  std::vector<std::uint8_t> buffer;
  buffer.reserve(content.size());  // as the reader does, at the reported size
  ASSERT_TRUE(read_bounded(*file, content.size() + 1, buffer).ok());
  EXPECT_EQ(buffer.size(), content.size());

  auto again = open_for_read(scratch.path("a.txt"));
  ASSERT_TRUE(again.ok());
  std::vector<std::uint8_t> limited;
  ASSERT_TRUE(read_bounded(*again, 4097, limited).ok());
  EXPECT_EQ(limited.size(), 4097u);

  // A file grown past its reported size is read up to the limit.
  std::vector<std::uint8_t> small;
  small.reserve(10);
  auto third = open_for_read(scratch.path("a.txt"));
  ASSERT_TRUE(third.ok());
  ASSERT_TRUE(read_bounded(*third, 5001, small).ok());
  EXPECT_EQ(small.size(), 5001u);
}

TEST(BoundedRead, OthersMayRenameAndDeleteTheOpenFile) {
  ScratchFolder scratch;
  put_file(scratch.path("a.txt"), "content");
  auto file = open_for_read(scratch.path("a.txt"));
  ASSERT_TRUE(file.ok());
  ASSERT_TRUE(rename_replacing(scratch.path("a.txt"), scratch.path("b.txt")).ok());
  std::vector<std::uint8_t> buffer;
  ASSERT_TRUE(read_bounded(*file, 100, buffer).ok());
  EXPECT_EQ(std::string(buffer.begin(), buffer.end()), "content");
  EXPECT_TRUE(delete_file(scratch.path("b.txt")).ok());
}

TEST(BoundedRead, AnOpenFileReportsWhereItIsNow) {
  if (test::running_under_wine())
    GTEST_SKIP() << "needs real Windows: wine reports the name a file was opened by";
  ScratchFolder scratch;
  put_file(scratch.path("a.txt"), "content");
  auto file = open_for_read(scratch.path("a.txt"));
  ASSERT_TRUE(file.ok());
  ASSERT_TRUE(rename_replacing(scratch.path("a.txt"), scratch.path("b.txt")).ok());
  EXPECT_EQ(resolve_open_file_path(*file).value(), resolve_real_path(scratch.path("b.txt")).value());
}

TEST(BoundedRead, AFileBelowAFolderOpensPartByPart) {
  ScratchFolder scratch;
  std::filesystem::create_directories(std::filesystem::u8path(scratch.path("d\\e")));
  put_file(scratch.path("d\\e\\f.txt"), "deep");
  auto file = open_for_read_below(scratch.path(), {"d", "e", "f.txt"});
  ASSERT_TRUE(file.ok());
  std::vector<std::uint8_t> buffer;
  ASSERT_TRUE(read_bounded(*file, 100, buffer).ok());
  EXPECT_EQ(std::string(buffer.begin(), buffer.end()), "deep");
  for (const std::vector<std::string>& parts : std::vector<std::vector<std::string>>{
           {"d", "..", "d", "e", "f.txt"}, {"d", "", "e", "f.txt"}, {"d\\e", "f.txt"}, {"d/e", "f.txt"}, {}}) {
    EXPECT_FALSE(open_for_read_below(scratch.path(), parts).ok());
  }
}

TEST(BoundedRead, AFolderDoesNotOpenForReading) {
  ScratchFolder scratch;
  EXPECT_FALSE(open_for_read(scratch.path()).ok());
  EXPECT_FALSE(read_whole_file(scratch.path()).ok());
}

TEST(PathOperations, JoinWithTheSystemSeparator) {
  EXPECT_EQ(join_path("C:\\Users\\A", "Docs"), "C:\\Users\\A\\Docs");
  EXPECT_EQ(join_path("C:\\", "Docs"), "C:\\Docs");
  EXPECT_EQ(join_path("C:/Users/", "Docs"), "C:/Users/Docs");
  EXPECT_EQ(join_path("C:", "Docs"), "C:Docs");
  EXPECT_EQ(join_path("\\\\?\\C:\\Data", "a.pdf"), "\\\\?\\C:\\Data\\a.pdf");
  EXPECT_EQ(join_path("\\\\?\\C:\\Data/", "a.pdf"), "\\\\?\\C:\\Data/\\a.pdf");  // "/" is a name there
  EXPECT_EQ(join_path("", "a"), "a");
  EXPECT_EQ(join_path("C:\\Data", "\\evil"), "C:\\Data\\\\evil");  // appended, never replacing

  EXPECT_TRUE(path_starts_with("\\\\?\\C:\\Docs\\a.pdf", "\\\\?\\C:\\Docs"));
  EXPECT_FALSE(path_starts_with("\\\\?\\C:\\Docs2\\a.pdf", "\\\\?\\C:\\Docs"));
  EXPECT_TRUE(is_absolute_path("C:/a"));
  EXPECT_FALSE(is_absolute_path("C:a"));
  EXPECT_FALSE(is_absolute_path("/a"));
  EXPECT_EQ(last_component("C:\\Data\\Report.pdf"), "Report.pdf");
  EXPECT_EQ(last_component("C:\\"), std::nullopt);
}

}  // namespace
}  // namespace brenvo::platform
