#pragma once

// DEFAULT_WINDOW_ICON: the icon of every window that sets none of its own.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace brenvo::context {

inline constexpr std::size_t kWindowIconSize = 16;

// The sizes the program's icon comes in: every window carries all of them, and the Debian
// package installs the same set in the hicolor theme (packaging/linux/CMakeLists.txt).
inline constexpr std::array<std::size_t, 9> kWindowIconSizes = {16, 22, 24, 32, 48, 64, 128, 256, 512};

// 16 x 16 pixels, rows top to bottom, 4 bytes a pixel: red, green, blue, straight alpha.
// A dark square (#0e1013) with softly transparent rounded corners and a copper mark
// (#c88449 over #b87a45) at the top centre above a thin stem.
extern const std::array<std::uint8_t, kWindowIconSize * kWindowIconSize * 4> DEFAULT_WINDOW_ICON;

// The same design drawn at `size` x `size` pixels (the installed icons); at 16 it is
// DEFAULT_WINDOW_ICON.
std::vector<std::uint8_t> draw_window_icon(std::size_t size);

}  // namespace brenvo::context
