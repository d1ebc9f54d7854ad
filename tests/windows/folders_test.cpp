#include "platform/folders.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "base/utf8.h"
#include "platform/fs.h"
#include "windows/scratch_folder.h"

namespace brenvo::platform {
namespace {

TEST(KnownFolders, EachIsAnExistingFolderOfTheUser) {
  const auto profile = known_folder_path(KnownFolder::Profile);
  ASSERT_TRUE(profile.has_value());
  EXPECT_TRUE(is_absolute_path(*profile)) << *profile;
  EXPECT_TRUE(is_existing_folder(*profile)) << *profile;

  for (const auto folder : {KnownFolder::RoamingAppData, KnownFolder::Documents, KnownFolder::Downloads}) {
    const auto path = known_folder_path(folder);
    ASSERT_TRUE(path.has_value()) << static_cast<int>(folder);
    EXPECT_TRUE(is_valid_utf8(*path));
    EXPECT_TRUE(is_absolute_path(*path)) << *path;
    EXPECT_TRUE(is_existing_folder(*path)) << *path;
    // The system gives the folder without a final separator.
    EXPECT_TRUE(last_component(*path).has_value()) << *path;
  }
  EXPECT_TRUE(path_starts_with(*known_folder_path(KnownFolder::RoamingAppData), *profile));
}

TEST(TempFolder, IsAWritableFolderOfThisUser) {
  const auto temp = temp_folder_path();
  ASSERT_TRUE(temp.ok()) << temp.error();
  EXPECT_TRUE(is_absolute_path(*temp)) << *temp;
  ASSERT_TRUE(is_existing_folder(*temp)) << *temp;

  // The print command writes its file here under a name of its own.
  const std::string file =
      join_path(*temp, "brenvo-print-" + std::to_string(current_process_id()) + "-a.pdf");
  ASSERT_TRUE(write_whole_file(file, "%PDF-1.4").ok());
  EXPECT_EQ(read_whole_file(file).value(), "%PDF-1.4");
  EXPECT_TRUE(delete_file(file).ok());
}

TEST(ProcessId, IsTheSystemsIdOfThisProcess) {
  EXPECT_EQ(current_process_id(), static_cast<std::uint32_t>(::GetCurrentProcessId()));
  EXPECT_NE(current_process_id(), 0u);
}

}  // namespace
}  // namespace brenvo::platform
