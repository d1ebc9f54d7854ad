#pragma once

// The desktop's user directories (Desktop, Pictures, Music …) by their XDG variable names, as
// ~/.config/user-dirs.dirs sets them (XDG_DESKTOP_DIR, XDG_PICTURES_DIR, …). Linux only.

#include <optional>
#include <string>
#include <string_view>

namespace brenvo::platform {

// The folder the file names for `variable`, when it is set and exists.
std::optional<std::string> xdg_user_dir(std::string_view variable);

}  // namespace brenvo::platform
