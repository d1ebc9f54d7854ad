#pragma once

// The Windows path grammar as pure functions over UTF-8 text: prefixes (drive "C:", share
// "\\server\share", verbatim "\\?\…", "\\?\C:", "\\?\UNC\server\share", device "\\.\name"),
// the root, and the names after them. "\" and "/" both separate, except after a verbatim
// prefix, where only "\" does and nothing is normalised.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs.h"

namespace brenvo::platform::windows {

struct WindowsPrefix {
  enum class Kind {
    Disk,          // C:
    UNC,           // \\server\share
    Verbatim,      // \\?\name
    VerbatimDisk,  // \\?\C:
    VerbatimUNC,   // \\?\UNC\server\share
    DeviceNS,      // \\.\name
  } kind;
  std::string text;    // the prefix as written
  std::string first;   // drive letter, server, or name
  std::string second;  // share, for the two UNC kinds
  bool is_verbatim() const {
    return kind == Kind::Verbatim || kind == Kind::VerbatimDisk || kind == Kind::VerbatimUNC;
  }
};

// The prefix at the start of `path`, if any.
std::optional<WindowsPrefix> windows_parse_prefix(std::string_view path);

// The components in order: an optional prefix, an optional root, then the names and "..";
// empty and "." components are dropped (a leading "." of a path without a root stays), except
// after a verbatim prefix, where "." stays a component.
std::vector<PathComponent> windows_split_path_components(std::string_view path);

// A drive prefix and a root ("C:\", "C:/"), or any other prefix, which is rooted by itself.
// "C:Docs", "\Docs", relative and empty paths are not absolute.
bool windows_is_absolute_path(std::string_view path);

// The final component when it is a name; nothing when the path ends in a prefix, a root or "..".
std::optional<std::string> windows_last_component(std::string_view path);

// False when the last component is a prefix or a root, or when there is none.
bool windows_has_parent(std::string_view path);

// Component-by-component equality: prefixes of the same kind with the same parts (drive letters
// without regard to case, servers and shares byte for byte), names byte for byte.
bool windows_same_components(std::string_view a, std::string_view b);

}  // namespace brenvo::platform::windows
