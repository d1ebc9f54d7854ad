/*
 * Decides whether the running executable came from a Debian package. It asks the package query
 * program for the package's files and looks for the executable's exact path among them. For this
 * process the answer is worked out once and kept for the run.
 */
#include "shell/page_api/bundle_type.h"

#include <system_error>

#include "platform/process.h"

namespace brenvo::shell::page_api {

bool listing_names(std::string_view listing, const std::filesystem::path& file) {
  const std::string_view wanted = file.native();
  while (!listing.empty()) {
    const std::size_t end = listing.find('\n');
    // Only whole lines match, so a listed path that merely starts with the wanted one does not
    // count. The last line may lack a newline; there end is npos and substr takes the rest.
    if (listing.substr(0, end) == wanted) return true;
    if (end == std::string_view::npos) break;
    listing.remove_prefix(end + 1);
  }
  return false;
}

std::optional<std::string> bundle_type_of(const std::filesystem::path& executable,
                                          const std::string& query_program, std::string_view package) {
  // The package not installed, or no package manager at all: not a packaged copy.
  auto listing = platform::run_for_output({query_program, "--listfiles", std::string(package)});
  if (!listing || !listing_names(*listing, executable)) return std::nullopt;
  return "deb";
}

std::optional<std::string> bundle_type_of_this_process(std::string_view package) {
  static const std::optional<std::string> type = [package]() -> std::optional<std::string> {
    std::error_code error;
    // /proc/self/exe links to the file the process was started from; when it cannot be read, the
    // answer is nothing.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::nullopt;
    return bundle_type_of(self, std::string(kPackageQueryProgram), package);
  }();
  return type;
}

}  // namespace brenvo::shell::page_api
