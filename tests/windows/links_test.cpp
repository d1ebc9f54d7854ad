// Symbolic links and junctions: link entries, links followed where asked, canonical paths through
// them. They need real Windows: under wine CreateSymbolicLinkW reports success and makes
// nothing, junctions cannot be made, and the host's links show no reparse tag.

#include <windows.h>
#include <winioctl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/fs.h"
#include "windows/scratch_folder.h"

namespace brenvo::platform {
namespace {

using test::ScratchFolder;

constexpr const char* kNeedsWindows =
    "needs real Windows: wine makes no symbolic links or junctions and shows no reparse tags";

// The mount-point reparse data that makes a folder a junction: the target in the system's
// "\??\" form, then the name shown for it, each NUL-terminated.
bool make_junction(const std::filesystem::path& link, const std::filesystem::path& target) {
  if (!std::filesystem::create_directory(link)) return false;
  const std::wstring substitute = L"\\??\\" + std::filesystem::absolute(target).wstring();
  const std::wstring print = std::filesystem::absolute(target).wstring();
  const std::size_t names = (substitute.size() + 1 + print.size() + 1) * sizeof(wchar_t);
  std::vector<std::uint8_t> data(8 + 8 + names, 0);
  const auto put16 = [&](std::size_t at, std::size_t value) {
    data[at] = static_cast<std::uint8_t>(value);
    data[at + 1] = static_cast<std::uint8_t>(value >> 8);
  };
  const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
  std::memcpy(data.data(), &tag, 4);
  put16(4, 8 + names);                                   // data length
  put16(8, 0);                                           // substitute name offset
  put16(10, substitute.size() * sizeof(wchar_t));        // and length
  put16(12, (substitute.size() + 1) * sizeof(wchar_t));  // print name offset
  put16(14, print.size() * sizeof(wchar_t));             // and length
  std::memcpy(data.data() + 16, substitute.c_str(), substitute.size() * sizeof(wchar_t));
  std::memcpy(data.data() + 16 + (substitute.size() + 1) * sizeof(wchar_t), print.c_str(),
              print.size() * sizeof(wchar_t));

  const HANDLE folder = ::CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return false;
  DWORD returned = 0;
  const BOOL made = ::DeviceIoControl(folder, FSCTL_SET_REPARSE_POINT, data.data(),
                                      static_cast<DWORD>(data.size()), nullptr, 0, &returned, nullptr);
  ::CloseHandle(folder);
  return made;
}

bool make_symbolic_link(const std::filesystem::path& link, const std::filesystem::path& target, bool folder) {
  const DWORD flags =
      (folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
  return ::CreateSymbolicLinkW(link.c_str(), target.c_str(), flags) &&
         (::GetFileAttributesW(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
}

class LinkTest : public testing::Test {
 protected:
  void SetUp() override {
    if (test::running_under_wine()) GTEST_SKIP() << kNeedsWindows;
    ASSERT_TRUE(create_folders(scratch_.path("Target\\Inner")).ok());
    std::ofstream(scratch_.root() / "Target" / "a.pdf") << "pdf";
  }
  ScratchFolder scratch_;
};

TEST_F(LinkTest, SymbolicLinksAreLinkEntries) {
  if (!make_symbolic_link(scratch_.root() / "to-file.pdf", scratch_.root() / "Target" / "a.pdf", false) ||
      !make_symbolic_link(scratch_.root() / "to-folder", scratch_.root() / "Target", true)) {
    GTEST_SKIP() << "this account may not make symbolic links (developer mode is off)";
  }
  for (const char* name : {"to-file.pdf", "to-folder"}) {
    const auto own = file_info_no_follow(scratch_.path(name));
    ASSERT_TRUE(own.ok()) << name;
    EXPECT_TRUE(own->attributes & kAttrReparsePoint) << name;
    EXPECT_TRUE(own->is_link_entry()) << name;
    EXPECT_FALSE(own->is_plain_folder()) << name;
  }
  const auto followed = file_info(scratch_.path("to-file.pdf"));
  ASSERT_TRUE(followed.ok());
  EXPECT_FALSE(followed->is_link_entry());
  EXPECT_EQ(followed->size, 3u);
  EXPECT_TRUE(is_existing_folder(scratch_.path("to-folder")));

  const auto target = resolve_real_path(scratch_.path("Target"));
  ASSERT_TRUE(target.ok());
  EXPECT_EQ(resolve_real_path(scratch_.path("to-folder")).value(), *target);
  EXPECT_EQ(resolve_real_path(scratch_.path("to-folder\\a.pdf")).value(), join_path(*target, "a.pdf"));

  // A final link is never opened for reading; a write replaces the link, never its target.
  EXPECT_FALSE(open_for_read(scratch_.path("to-file.pdf")).ok());
  ASSERT_TRUE(write_whole_file(scratch_.path("to-file.pdf"), "new").ok());
  EXPECT_EQ(read_whole_file(scratch_.path("Target\\a.pdf")).value(), "pdf");
  EXPECT_FALSE(file_info_no_follow(scratch_.path("to-file.pdf"))->is_link_entry());
}

TEST_F(LinkTest, JunctionsAreLinkEntries) {
  ASSERT_TRUE(make_junction(scratch_.root() / "Junction", scratch_.root() / "Target"));
  const auto own = file_info_no_follow(scratch_.path("Junction"));
  ASSERT_TRUE(own.ok());
  EXPECT_EQ(own->reparse_tag, IO_REPARSE_TAG_MOUNT_POINT);
  EXPECT_TRUE(own->is_link_entry());
  EXPECT_TRUE(file_info(scratch_.path("Junction"))->is_plain_folder());

  const auto target = resolve_real_path(scratch_.path("Target"));
  ASSERT_TRUE(target.ok());
  EXPECT_EQ(resolve_real_path(scratch_.path("Junction")).value(), *target);
  EXPECT_EQ(resolve_real_path(scratch_.path("junction\\INNER")).value(), join_path(*target, "Inner"));

  // The listing shows the junction as an entry of its own, once.
  const auto listing = list_folder_entries(scratch_.path());
  ASSERT_TRUE(listing.ok());
  EXPECT_EQ(std::count_if(listing->begin(), listing->end(),
                          [](const ListingItem& item) { return item.name == "Junction"; }),
            1);

  // A junction whose target was removed no longer resolves.
  std::filesystem::remove_all(scratch_.root() / "Target");
  EXPECT_TRUE(file_info_no_follow(scratch_.path("Junction"))->is_link_entry());
  EXPECT_FALSE(resolve_real_path(scratch_.path("Junction")).ok());
  EXPECT_FALSE(is_existing_folder(scratch_.path("Junction")));
}

}  // namespace
}  // namespace brenvo::platform
