#pragma once

// The fixed scripts the native side evaluates in window "main". Outside text enters them only as
// string literals written by js_literal.h.

#include <string>
#include <string_view>
#include <vector>

namespace brenvo {

// Tells the page that the navigation it was leaving for ended without a new document (a
// download, a 204, a stopped or refused load): the document stays, and the loading bars that
// leaving showed hide again.
inline constexpr std::string_view kNavigationKeptScript =
    "window.dispatchEvent(new Event('brenvo:navigation-kept'));";

// Tells the page that an external sign-in has completed.
inline constexpr std::string_view kOAuthCompleteScript =
    "window.dispatchEvent(new Event('brenvo:oauth-complete'));";

// Dispatches "brenvo:mailto" with the URL text as the event's detail.
std::string build_mailto_event_script(std::string_view url_text);

// Appends the URL texts to the page array `__brenvoMailtoQueue` (made when missing) and then
// dispatches "brenvo:mailto-queued".
std::string build_mailto_queue_script(const std::vector<std::string>& url_texts);

// Sends the page of window "main" to `address`, written as a single-quoted string literal.
std::string build_oauth_hand_back_script(std::string_view address);

}  // namespace brenvo
