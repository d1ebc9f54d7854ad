#pragma once

// Pixel images of the program (straight-alpha RGBA) as Qt images and icons, the program's
// window icon at every size, and the taskbar overlay's Linux stand-in: the badge drawn over the
// window icon. GUI thread, but for start_drawing_program_window_icon.

#include <cstdint>
#include <vector>

#include <QIcon>
#include <QImage>

namespace brenvo::shell::qt {

// A deep copy of straight-alpha RGBA pixels; a null image when the size does not match the bytes.
QImage image_from_rgba(const std::vector<std::uint8_t>& rgba, std::uint32_t width, std::uint32_t height);

// The default window icon's design at each of context::kWindowIconSizes, so that the desktop
// picks the size it shows (title bar, task switcher, dock) instead of scaling up 16 pixels.
// Drawn once, on a thread of its own from start_drawing_program_window_icon on, else here.
QIcon program_window_icon();

// Any thread, once, early: the icon's sizes are drawn meanwhile, off the road to the first window.
void start_drawing_program_window_icon();

// `window_icon` at each of its sizes with `badge` over the lower right corner (20/32 of the side).
QIcon overlay_badge(const QIcon& window_icon, const QImage& badge);

}  // namespace brenvo::shell::qt
