#pragma once

// Pixel images of the program (straight-alpha RGBA) as Qt images and icons, and the taskbar
// overlay's Linux stand-in: the badge drawn over the window icon.

#include <cstdint>
#include <vector>

#include <QIcon>
#include <QImage>

namespace brenvo::shell::qt {

// A deep copy of straight-alpha RGBA pixels; a null image when the size does not match the bytes.
QImage image_from_rgba(const std::vector<std::uint8_t>& rgba, std::uint32_t width, std::uint32_t height);

// The window icon with `badge` over its lower right corner.
QImage overlay_badge(const QImage& window_icon, const QImage& badge);

}  // namespace brenvo::shell::qt
