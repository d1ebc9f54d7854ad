#include "platform/whole_file_writer.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "temp_folder.h"

namespace brenvo::platform {
namespace {

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A folder holding one target file, "old" unless told otherwise.
class WholeFileWriterTest : public ::testing::Test {
 protected:
  WholeFileWriterTest() : target_(folder_.file("target.pdf")) { put(target_, "old"); }

  static void put(const std::string& path, std::string_view content) {
    std::ofstream(path, std::ios::binary) << content;
  }
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
      found.push_back(entry.path().filename().string());
    }
    std::sort(found.begin(), found.end());
    return found;
  }

  brenvo::testing::TempFolder folder_;
  std::string target_;
};

TEST_F(WholeFileWriterTest, TheTargetChangesOnlyAtTheCommitAndToAllParts) {
  auto file = WholeFileWriter::create(target_);
  ASSERT_TRUE(file) << file.error().message;
  const std::string_view parts[] = {"%PDF", "", "-1.7\n", std::string_view("\0\xFF", 2)};
  for (const std::string_view part : parts) {
    ASSERT_TRUE(file->write(bytes_of(part)));
    EXPECT_EQ(read(target_), "old");
  }
  EXPECT_EQ(names().size(), 2u);  // the target and its sibling
  ASSERT_TRUE(file->commit());
  EXPECT_EQ(read(target_), std::string("%PDF-1.7\n\0\xFF", 11));
  EXPECT_EQ(names(), std::vector<std::string>{"target.pdf"});

  // The writer has ended: nothing more reaches the file.
  EXPECT_EQ(file->write(bytes_of("more")).error().message, "the file is no longer open for writing");
  EXPECT_EQ(file->commit().error().message, "the file is no longer open for writing");
  EXPECT_EQ(read(target_).size(), 11u);
}

// Enough parts that the earlier ones are handed on to the disk while later ones are written.
TEST_F(WholeFileWriterTest, ALargeFileOfManyPartsIsWrittenInOrder) {
  auto file = WholeFileWriter::create(target_);
  ASSERT_TRUE(file);
  std::string expected;
  for (int part = 0; part < 40; ++part) {
    const std::string bytes(256 * 1024 + part, static_cast<char>('A' + part));
    ASSERT_TRUE(file->write(bytes_of(bytes)));
    expected += bytes;
  }
  ASSERT_TRUE(file->commit());
  EXPECT_TRUE(read(target_) == expected);
}

TEST_F(WholeFileWriterTest, DroppedWithoutACommitItLeavesNothingBehind) {
  {
    auto file = WholeFileWriter::create(target_);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->write(bytes_of("never seen")));
  }
  EXPECT_EQ(read(target_), "old");
  EXPECT_EQ(names(), std::vector<std::string>{"target.pdf"});

  // Moved, the sibling belongs to the new owner alone: dropping the old one removes nothing, and
  // a writer assigned over another drops the other's sibling.
  auto first = WholeFileWriter::create(target_);
  auto second = WholeFileWriter::create(target_);
  ASSERT_TRUE(first && second);
  WholeFileWriter moved = std::move(*first);
  *first = std::move(*second);
  ASSERT_TRUE(moved.write(bytes_of("moved")));
  first = WholeFileWriter::create(folder_.file("other"));  // drops the writer taken from `second`
  EXPECT_EQ(names().size(), 3u);                           // target, moved's sibling, other's
  ASSERT_TRUE(moved.commit());
  EXPECT_EQ(read(target_), "moved");
}

// A write the system refuses part way (here: beyond the process's file size limit).
TEST_F(WholeFileWriterTest, AFailedWriteRemovesTheSiblingAndKeepsTheTarget) {
  auto file = WholeFileWriter::create(target_);
  ASSERT_TRUE(file);
  ASSERT_TRUE(file->write(bytes_of("first part")));

  rlimit old_limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  rlimit small = old_limit;
  small.rlim_cur = 4096;
  const auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const auto written = file->write(std::vector<std::uint8_t>(8192, 'x'));
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  ::signal(SIGXFSZ, old_handler);

  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().message, "File too large (os error 27)");
  EXPECT_EQ(names(), std::vector<std::string>{"target.pdf"});
  EXPECT_FALSE(file->commit());
  EXPECT_EQ(read(target_), "old");
}

TEST_F(WholeFileWriterTest, AFailedRenameRemovesTheSibling) {
  const std::string folder_target = folder_.file("a folder");
  std::filesystem::create_directories(folder_target + "/inside");
  auto file = WholeFileWriter::create(folder_target);
  ASSERT_TRUE(file);
  ASSERT_TRUE(file->write(bytes_of("bytes")));
  const auto committed = file->commit();
  ASSERT_FALSE(committed);
  EXPECT_EQ(committed.error().message, "Is a directory (os error 21)");
  EXPECT_EQ(names(), (std::vector<std::string>{"a folder", "target.pdf"}));
  EXPECT_TRUE(std::filesystem::is_directory(folder_target + "/inside"));
}

TEST_F(WholeFileWriterTest, NoSiblingWithoutItsFolder) {
  const auto file = WholeFileWriter::create(folder_.file("missing/target.pdf"));
  ASSERT_FALSE(file);
  EXPECT_TRUE(file.error().not_found());
  EXPECT_EQ(file.error().message, "No such file or directory (os error 2)");
}

// The whole-file write of one buffer is a writer given one part: a link at the target is
// replaced by the new file, and the file it pointed to keeps its content.
TEST_F(WholeFileWriterTest, AWholeFileWriteReplacesALinkAtTheTarget) {
  const std::string link = folder_.file("link.pdf");
  ASSERT_EQ(::symlink(target_.c_str(), link.c_str()), 0);
  ASSERT_TRUE(write_whole_file(link, std::string_view("new")));
  EXPECT_FALSE(std::filesystem::is_symlink(link));
  EXPECT_EQ(read(link), "new");
  EXPECT_EQ(read(target_), "old");
  EXPECT_EQ(names(), (std::vector<std::string>{"link.pdf", "target.pdf"}));
}

}  // namespace
}  // namespace brenvo::platform
