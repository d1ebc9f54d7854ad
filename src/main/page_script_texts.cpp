/*
 * Returns the build-embedded texts of window "main"'s two page scripts as views.
 */
#include "main/page_script_texts.h"

#include "page_scripts.h"

namespace brenvo {

std::string_view bridge_script() { return page_scripts::BRIDGE_SCRIPT; }

std::string_view title_bar_script() { return page_scripts::TITLE_BAR_SCRIPT; }

}  // namespace brenvo
