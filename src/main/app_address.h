#pragma once

// The web application's address: `BRENVO_URL` when it is set to valid UTF-8, else the default.

#include <string>

namespace brenvo {

inline constexpr const char* kAppUrlVariable = "BRENVO_URL";

// Read afresh at each call (start-up and every sign-in window). The value is taken as set:
// not trimmed, not tested for emptiness, not parsed.
std::string application_address();

}  // namespace brenvo
