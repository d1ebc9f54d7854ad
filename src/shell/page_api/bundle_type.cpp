#include "shell/page_api/bundle_type.h"

#include <fstream>
#include <system_error>

namespace brenvo::shell::page_api {
namespace {

bool list_names(const std::filesystem::path& list, const std::filesystem::path& executable) {
  std::ifstream lines(list);
  std::string line;
  while (std::getline(lines, line)) {
    if (line == executable.native()) return true;
  }
  return false;
}

}  // namespace

std::optional<std::string> bundle_type_of(const std::filesystem::path& executable,
                                          const std::filesystem::path& package_lists, std::string_view package) {
  std::error_code error;
  const std::string name(package);
  // dpkg names the list "<package>.list", or "<package>:<arch>.list" for a multi-arch package.
  for (auto entry = std::filesystem::directory_iterator(package_lists, error);
       !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
    const std::string file = entry->path().filename().string();
    if (!file.ends_with(".list")) continue;
    const std::string stem = file.substr(0, file.size() - 5);
    if (stem != name && !stem.starts_with(name + ":")) continue;
    if (list_names(entry->path(), executable)) return "deb";
  }
  return std::nullopt;
}

std::optional<std::string> bundle_type_of_this_process(std::string_view package) {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  return bundle_type_of(self, "/var/lib/dpkg/info", package);
}

}  // namespace brenvo::shell::page_api
