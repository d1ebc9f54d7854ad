#pragma once

// Whether a page may call the native side, decided by the access check from the page's origin
// as the web engine reports it (a shell page, a remote address, or neither while nothing has
// loaded), never from anything the page says. Used on the GUI thread; the functions only read.

#include <optional>
#include <string_view>
#include <vector>

#include "context/access_check.h"
#include "shell/page_call.h"

namespace brenvo::shell::qt {

// The rules that admit `command` from this page in window `window_label`; nothing when refused,
// and for a page without an origin.
std::optional<std::vector<const context::CommandRule*>> admit_page_call(const context::AccessCheck& check,
                                                                         std::string_view command,
                                                                         std::string_view window_label,
                                                                         std::string_view webview_label,
                                                                         const PageOrigin& page);

// The bridge's window-move entry is part of the title bar, so a page may start a move only when
// the access check admits it for every window command of the title bar; sign-in providers' and
// other foreign pages in the same window cannot.
bool admits_window_move(const context::AccessCheck& check, std::string_view window_label,
                        const PageOrigin& page);

}  // namespace brenvo::shell::qt
