#pragma once

// Straight-alpha RGBA pixels made into the window shell's icon.

#include <cstdint>
#include <vector>

#include "badge/badge.h"
#include "base/result.h"
#include "shell/window.h"

namespace brenvo::commands {

// Fails when the bytes are not exactly width x height pixels of four bytes.
Result<shell::Icon> rgba_to_icon(std::vector<std::uint8_t> rgba, std::uint32_t width, std::uint32_t height);
Result<shell::Icon> rgba_to_icon(badge::BadgeImage image);

}  // namespace brenvo::commands
