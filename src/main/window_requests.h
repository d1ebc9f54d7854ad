#pragma once

// Window requests the program's handlers post are fire-and-forget: a request that cannot be
// delivered (the window is gone, the event loop has ended) is reported to nobody.

#include <optional>

#include "shell/app.h"

namespace brenvo {

inline void post_and_forget(shell::AppHandle& app, const shell::WindowRef& window,
                            shell::WindowRequestKind kind) {
  (void)app.post_window_request(window, shell::WindowRequest{kind, std::nullopt});
}

}  // namespace brenvo
