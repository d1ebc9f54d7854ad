#pragma once

// Decodes a PNG image (any colour type libpng reads) to straight-alpha RGBA pixels.

#include <cstdint>
#include <span>

#include "base/result.h"
#include "shell/window.h"

namespace brenvo {

Result<shell::Icon> decode_png_rgba(std::span<const std::uint8_t> bytes);

}  // namespace brenvo
