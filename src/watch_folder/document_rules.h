#pragma once

// What counts as a document of the watched folder, which relative paths name one, and the folder
// itself, opened once. The scan and the read apply the same rules, so whatever the scan lists the
// read accepts.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "platform/fs.h"

namespace brenvo::watch_folder {

inline constexpr const char* kRootNotFound = "The watched folder can't be found";
inline constexpr const char* kRootNotFolder = "The watched path is not a folder";
inline constexpr const char* kPathEscapes = "path escapes the watched folder";

inline constexpr std::size_t kMaxPathParts = 8;

// Empty names, names that begin with "." or "~$", and the systems' own files ("desktop.ini",
// "thumbs.db", …, ASCII case ignored) are left out.
bool is_excluded_name(std::string_view name);

// The extension after the last "." is one of the fifteen document kinds, ASCII case ignored.
bool is_supported_kind(std::string_view name);

// The parts of a relative path: "/" and "\" both separate, and every separator ends a part, so
// leading, trailing and doubled separators give empty parts.
std::vector<std::string> split_rel_path(std::string_view rel_path);

// The read's checks on the text of `rel_path` alone, in their order; nothing when they pass.
std::optional<std::string> check_rel_path_text(std::string_view rel_path);

// The relative path that names the file `name` in the folders `folders` below the watched folder
// (their names joined with "/"), when the read takes it for exactly these entries; none when it
// cannot say them: a name that holds "\" (a plain name on Linux, which the read splits), or a path
// that its text checks refuse ("C:x.pdf" at the top, say). The scan lists only such paths.
std::optional<std::string> rel_path_naming(const std::vector<std::string>& folders, std::string_view name);

// The watched folder, opened once. Everything below it is looked up in this open folder, never by
// its path again, so a link on the stored path swapped meanwhile (for one to "/", say) changes
// nothing that the check of the open folder found.
struct WatchRoot {
  platform::OpenFolder folder;
  std::string real_path;  // canonical, as the system reports it for the open folder
};

// Opens the stored folder (a stored link leads to its target) and checks the folder opened, by its
// canonical path, as the folder dialog checks a choice: the whole disk or the home folder fails
// with "No folder is being watched", as a stored choice the dialog refuses counts as none.
Result<WatchRoot> open_watch_root(const std::string& folder);

}  // namespace brenvo::watch_folder
