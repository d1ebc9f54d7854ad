#pragma once

// DEFAULT_WINDOW_ICON: the icon of every window that sets none of its own.

#include <array>
#include <cstddef>
#include <cstdint>

namespace brenvo::context {

inline constexpr std::size_t kWindowIconSize = 16;

// 16 x 16 pixels, rows top to bottom, 4 bytes a pixel: red, green, blue, straight alpha.
// A dark square (#0e1013) with softly transparent rounded corners and a copper mark
// (#c88449 over #b87a45) at the top centre above a thin stem.
extern const std::array<std::uint8_t, kWindowIconSize * kWindowIconSize * 4> DEFAULT_WINDOW_ICON;

}  // namespace brenvo::context
