#pragma once

// How this copy of the program was installed, for plugin:app|bundle_type: "deb" when the running
// executable is one of the files its Debian package put on the system, nothing when it runs from
// a build folder or was copied by hand. The package's files come from the package manager's own
// query (`dpkg-query --listfiles`), never from reading its database files. Safe from any thread.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace brenvo::shell::page_api {

inline constexpr std::string_view kPackageQueryProgram = "/usr/bin/dpkg-query";

// Whether `listing` (one path a line, as `dpkg-query --listfiles` prints it) names `file`.
bool listing_names(std::string_view listing, const std::filesystem::path& file);

// "deb" when `query_program --listfiles package` succeeds and names `executable`.
std::optional<std::string> bundle_type_of(const std::filesystem::path& executable,
                                          const std::string& query_program, std::string_view package);

// The same for the running program and the system's package manager, asked once per run: the
// file a running program was started from does not change its package.
std::optional<std::string> bundle_type_of_this_process(std::string_view package);

}  // namespace brenvo::shell::page_api
