#pragma once

// Real temporary folders for the watched-folder tests, and a way to run a command through the
// frame with the fake shell.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "fake_shell.h"

namespace brenvo::testing {

class TempTree {
 public:
  TempTree() {
    std::string pattern = (std::filesystem::temp_directory_path() / "brenvo-watch-XXXXXX").string();
    const char* made = ::mkdtemp(pattern.data());
    EXPECT_NE(made, nullptr);
    // The canonical form, so that tests can compare with what the program resolves.
    root_ = std::filesystem::canonical(pattern).string();
  }
  ~TempTree() {
    std::error_code ignored;
    // Give back any permission a test took away, so the tree can be removed.
    for (auto it = std::filesystem::recursive_directory_iterator(
             root_, std::filesystem::directory_options::skip_permission_denied, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
      if (it->is_directory(ignored) && !it->is_symlink(ignored)) ::chmod(it->path().c_str(), 0755);
    }
    std::filesystem::remove_all(root_, ignored);
  }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const std::string& root() const { return root_; }
  std::string path(const std::string& rel) const { return rel.empty() ? root_ : root_ + "/" + rel; }

  std::string dir(const std::string& rel) const {
    std::filesystem::create_directories(path(rel));
    return path(rel);
  }
  std::string file(const std::string& rel, const std::string& content = "x") const {
    const auto full = std::filesystem::path(path(rel));
    std::filesystem::create_directories(full.parent_path());
    std::ofstream(full, std::ios::binary) << content;
    return full.string();
  }
  // A file of `size` bytes that takes no room on disk.
  std::string sparse_file(const std::string& rel, off_t size) const {
    const std::string full = file(rel, "");
    const int fd = ::open(full.c_str(), O_WRONLY);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
    return full;
  }
  std::string link(const std::string& rel, const std::string& target) const {
    const auto full = std::filesystem::path(path(rel));
    std::filesystem::create_directories(full.parent_path());
    EXPECT_EQ(::symlink(target.c_str(), full.c_str()), 0);
    return full.string();
  }
  static void set_mtime(const std::string& full, std::int64_t seconds, long nanoseconds) {
    const struct timespec times[2] = {{static_cast<time_t>(seconds), nanoseconds},
                                      {static_cast<time_t>(seconds), nanoseconds}};
    EXPECT_EQ(::utimensat(AT_FDCWD, full.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
  }
  static std::string read(const std::string& full) {
    std::ifstream in(full, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool exists(const std::string& rel) const {
    std::error_code ignored;
    return std::filesystem::exists(std::filesystem::symlink_status(path(rel), ignored));
  }

 private:
  std::string root_;
};

inline bool running_as_root() { return ::geteuid() == 0; }

// Runs one command through the frame and waits for its one answer.
template <class Spawn>
shell::Answer run_command(FakeApp& app, Spawn spawn, const std::string& name,
                          nlohmann::json args = nlohmann::json::object()) {
  CallProbe probe;
  spawn(make_call(app, name, std::move(args), std::nullopt, probe));
  auto answer = probe.wait();
  EXPECT_TRUE(answer.has_value()) << name << " was not answered";
  EXPECT_TRUE(probe.answered_on_worker());
  return answer.value_or(shell::Answer{false, "<no answer>"});
}

}  // namespace brenvo::testing
