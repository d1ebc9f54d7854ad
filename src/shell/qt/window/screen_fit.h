#pragma once

// The first and minimum size of a new window, fitted to the available area of the screen it
// opens on (see shell/window_fit.h). Qt gives screen areas in logical pixels, so a scale factor
// shrinks the area and the sizes with it. GUI thread only.

#include <optional>

#include "shell/window.h"

class QWidget;

namespace brenvo::shell::qt {

// Resizes `window` (not shown yet) to `first` and sets its minimum to `minimum`, each bounded
// by the available area of the window's screen. The minimum is fitted again each time the window
// goes to another screen, and a window larger than its new screen's area is made to fit it.
void apply_fitted_sizes(QWidget& window, const LogicalSize& first, const std::optional<LogicalSize>& minimum);

}  // namespace brenvo::shell::qt
