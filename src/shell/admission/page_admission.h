#pragma once

// Whether a page may reach the native side, decided by the context's access check from the
// page's origin as the web engine reports it (a shell page, a remote address, or neither while
// nothing has loaded), never from anything the page says. No toolkit code: the Qt shell hands
// the admission to the page-call pipeline and asks the window-move verdict for its title bar.
//
// Threads: any; the access check only reads. A refusal is the check's "not allowed" text.

#include <string_view>

#include "context/access_check.h"
#include "shell/page_call.h"

namespace brenvo::shell {

// The page-call pipeline's admission over `check`, which must outlive it. A page without an
// origin is refused.
Admission admission_from(const context::AccessCheck& check);

// The bridge's window-move entry is part of the title bar, so a page may start a move only when
// the access check admits it for every window command of the title bar; sign-in providers' and
// other foreign pages in the same window cannot.
bool admits_window_move(const context::AccessCheck& check, std::string_view window_label,
                        const PageOrigin& page);

}  // namespace brenvo::shell
