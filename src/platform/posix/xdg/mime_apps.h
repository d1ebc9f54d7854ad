#pragma once

// The desktop's default application for a MIME type, found by the XDG MIME Applications rules
// from the mimeapps.list files and the installed desktop entries, read afresh on every call;
// any thread.
//
// The lists, most important first: for each folder of $XDG_CONFIG_HOME, $XDG_CONFIG_DIRS,
// $XDG_DATA_HOME/applications and $XDG_DATA_DIRS/applications, the desktop-specific
// "<desktop>-mimeapps.list" of each name in $XDG_CURRENT_DESKTOP, then "mimeapps.list".
//
// The default is the first id in a list's "Default Applications" for the type that is
// installed and not removed, the lists taken in order; else the first installed association:
// the "Added Associations" of the lists in order, then the entries whose MimeType declares the
// type. An id in a list's "Removed Associations" counts as removed in that list and in every
// less important one.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/xdg/desktop_entries.h"

namespace brenvo::platform::xdg {

// The mimeapps.list paths in the order they are consulted (whether they exist or not).
std::vector<std::string> mimeapps_list_paths(const XdgEnvironment& env);

// The desktop file id of the default application for `mime_type`; none when there is none.
std::optional<std::string> default_application(const XdgEnvironment& env, std::string_view mime_type);

}  // namespace brenvo::platform::xdg
