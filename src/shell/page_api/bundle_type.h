#pragma once

// How this copy of the program was installed, for plugin:app|bundle_type: "deb" when the running
// executable is one of the files its Debian package put on the system, nothing when it runs from
// a build folder or was copied by hand. Reads files only; safe from any thread.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace brenvo::shell::page_api {

// `package_lists` is dpkg's folder of per-package file lists (/var/lib/dpkg/info), where
// "<package>.list" (or "<package>:<arch>.list") names every file the package installed.
std::optional<std::string> bundle_type_of(const std::filesystem::path& executable,
                                          const std::filesystem::path& package_lists, std::string_view package);

// The same for the running program and the system's dpkg database.
std::optional<std::string> bundle_type_of_this_process(std::string_view package);

}  // namespace brenvo::shell::page_api
