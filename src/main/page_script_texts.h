#pragma once

// The two built-in page scripts of window "main", as the build embeds them.

#include <string_view>

namespace brenvo {

// Runs at the start of every document of window "main"'s main frame.
std::string_view bridge_script();
// Evaluated again after every finished load of window "main".
std::string_view title_bar_script();

}  // namespace brenvo
