#pragma once

// A fresh folder of its own for each test, under the system temporary folder, removed with
// everything in it at the end; and whether the tests run under wine rather than Windows.

#include <windows.h>

#include <filesystem>
#include <string>

#include "platform/folders.h"

namespace brenvo::test {

inline bool running_under_wine() {
  HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

class ScratchFolder {
 public:
  ScratchFolder() {
    static int counter = 0;
    const auto temp = platform::temp_folder_path();
    root_ = std::filesystem::path(temp.ok() ? std::filesystem::u8path(*temp)
                                            : std::filesystem::temp_directory_path()) /
            ("brenvo-test-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    // Read-only files left by a test would stop the removal.
    for (auto it = std::filesystem::recursive_directory_iterator(root_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
      ::SetFileAttributesW(it->path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    std::filesystem::remove_all(root_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // The folder, or a path below it, as the program's UTF-8 text.
  std::string path(const std::string& below = {}) const {
    const auto full = below.empty() ? root_ : root_ / std::filesystem::u8path(below);
    const auto text = full.u8string();
    return std::string(text.begin(), text.end());
  }
  const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path root_;
};

}  // namespace brenvo::test
