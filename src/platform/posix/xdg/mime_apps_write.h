#pragma once

// Making an application the user's default for a MIME type, as the XDG MIME Applications rules
// let a program do itself: its desktop file id goes first in the "Default Applications" entry
// for the type in $XDG_CONFIG_HOME/mimeapps.list. Every other line and group of the file stays
// as it was; the file is replaced whole (a sibling file renamed over it), never left half
// written. Any thread.

#include <string>
#include <string_view>

#include "base/result.h"
#include "platform/posix/xdg/desktop_entries.h"

namespace brenvo::platform::xdg {

// The list text with `desktop_id` first in the [Default Applications] entry of `mime_type`:
// the ids already there follow it (without a second `desktop_id`), a missing entry is added
// under the group's first header, and a missing group at the end. Pure text handling.
std::string with_default_application(std::string_view list_text, std::string_view mime_type,
                                     std::string_view desktop_id);

// Reads $XDG_CONFIG_HOME/mimeapps.list (none yet is an empty list), edits it as above and
// writes it back; a list reached through a link is written where the link leads. Fails with a
// text that names the file and the system's reason; the file is then as it was.
Status set_default_application(const XdgEnvironment& env, std::string_view mime_type,
                               std::string_view desktop_id);

}  // namespace brenvo::platform::xdg
