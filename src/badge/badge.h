#pragma once

// The taskbar badge: a disc with the unread count in white pixel digits, drawn into a 32 x 32
// straight-alpha RGBA image.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace brenvo::badge {

struct BadgeImage {
  std::vector<std::uint8_t> rgba;  // 32 rows of 32 pixels, top row first, R G B A per pixel
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

inline constexpr std::uint32_t kBadgeSide = 32;

// One glyph of the 3 x 5 badge font: five rows from the top, each three bits with 4 for the left
// column, 2 for the middle and 1 for the right.
struct BadgeGlyph {
  char character;
  std::array<std::uint8_t, 5> rows;
};

inline constexpr std::array<BadgeGlyph, 11> BADGE_FONT = {{
    {'0', {0b111, 0b101, 0b101, 0b101, 0b111}},
    {'1', {0b010, 0b110, 0b010, 0b010, 0b111}},
    {'2', {0b111, 0b001, 0b111, 0b100, 0b111}},
    {'3', {0b111, 0b001, 0b111, 0b001, 0b111}},
    {'4', {0b101, 0b101, 0b111, 0b001, 0b001}},
    {'5', {0b111, 0b100, 0b111, 0b001, 0b111}},
    {'6', {0b111, 0b100, 0b111, 0b101, 0b111}},
    {'7', {0b111, 0b001, 0b010, 0b010, 0b010}},
    {'8', {0b111, 0b101, 0b111, 0b101, 0b111}},
    {'9', {0b111, 0b101, 0b111, 0b001, 0b111}},
    {'+', {0b000, 0b010, 0b111, 0b010, 0b000}},
}};

// The glyph of a character of the font, or nothing for any other character.
std::optional<BadgeGlyph> badge_glyph(char character);

// Draws the badge for a count of 1 or more; counts from 100 on read "99+".
BadgeImage render_badge(std::int32_t count);

}  // namespace brenvo::badge
