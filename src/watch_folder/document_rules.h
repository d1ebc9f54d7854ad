#pragma once

// What counts as a document of the watched folder, and where that folder really lies. The
// scan and the read apply the same rules, so whatever the scan lists the read accepts.

#include <string>
#include <string_view>

#include "base/result.h"

namespace brenvo::watch_folder {

inline constexpr const char* kRootNotFound = "The watched folder can't be found";
inline constexpr const char* kRootNotFolder = "The watched path is not a folder";

// Empty names, names that begin with "." or "~$", and the systems' own files ("desktop.ini",
// "thumbs.db", …, ASCII case ignored) are left out.
bool is_excluded_name(std::string_view name);

// The extension after the last "." is one of the fifteen document kinds, ASCII case ignored.
bool is_supported_kind(std::string_view name);

// The canonical path of the stored folder; a stored link to a folder resolves to its target.
Result<std::string> resolve_watch_root(const std::string& folder);

}  // namespace brenvo::watch_folder
