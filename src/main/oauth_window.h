#pragma once

// The sign-in window "oauth": shows a provider's pages with a native frame and no page script
// of the program. Once it comes back to a maker's host after leaving them, it hands that address
// to window "main" and closes itself.

#include <string>
#include <string_view>

#include "base/result.h"
#include "shell/app.h"
#include "web/url.h"

namespace brenvo {

// One per sign-in window, owned by its page-load handler; touched on the event-loop thread only.
struct OAuthFlowState {
  bool left_maker_host = false;  // set by the first load off the maker's hosts, never cleared
};

// The sign-in address for the requested text: a "/" path is taken against the application
// address (keeping a non-default port), an http(s) address as it stands; anything else fails
// with "Invalid OAuth URL".
Result<web::Url> resolve_oauth_address(const web::Url& app_address, std::string_view requested);

// Opens window "oauth" on the requested address, or focuses the one that is open. Runs on a
// command task's worker thread; the failure text is the command's answer.
Status show_oauth_window(shell::AppHandle& app, std::string_view requested);

// The page-load handler of window "oauth", for started and finished loads alike.
void on_oauth_page_load(shell::AppHandle& app, OAuthFlowState& state, const shell::WindowRef& oauth,
                        const std::string& page_url);

}  // namespace brenvo
