/*
 * Renders the badge by clearing a 32 x 32 image to transparent, filling an antialiased disc, and
 * stamping the count's text over it in the 3 x 5 font. The text is scaled by a whole factor from 1
 * to 4, chosen from its length, and centred. Any pixel the scale pushes off the image is skipped.
 */
#include "badge/badge.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace brenvo::badge {
namespace {

constexpr std::uint8_t kDiscRed = 184;
constexpr std::uint8_t kDiscGreen = 122;
constexpr std::uint8_t kDiscBlue = 69;
constexpr float kDiscCentre = 16.0f;
constexpr float kDiscRadius = 15.5f;

constexpr std::int32_t kFirstCountShownAsPlus = 100;
constexpr int kLineBudget = 22;  // pixels available to the text line, for choosing the scale
constexpr int kMinScale = 1;
constexpr int kMaxScale = 4;
constexpr int kGlyphColumns = 3;
constexpr int kGlyphRows = 5;
constexpr int kGlyphAdvance = 4;  // three glyph columns and one empty column

constexpr int kSide = static_cast<int>(kBadgeSide);

void set_pixel(std::vector<std::uint8_t>& rgba, int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b,
               std::uint8_t a) {
  const std::size_t at = 4 * (static_cast<std::size_t>(y) * kBadgeSide + static_cast<std::size_t>(x));
  rgba[at] = r;
  rgba[at + 1] = g;
  rgba[at + 2] = b;
  rgba[at + 3] = a;
}

// The disc is drawn in single precision on purpose: the rim alphas are those of float arithmetic,
// and rounding (not truncation) keeps c x 255 = 27.99 at 28.
void draw_disc(std::vector<std::uint8_t>& rgba) {
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const float dx = (static_cast<float>(x) + 0.5f) + (-kDiscCentre);
      const float dy = (static_cast<float>(y) + 0.5f) + (-kDiscCentre);
      const float d = std::sqrt(dx * dx + dy * dy);
      // Coverage ramps over one pixel around the rim. A pixel centre at distance 15.5 gets c = 0.5
      // and alpha 128, and at distance 16 or more nothing is drawn.
      const float c = std::clamp((kDiscRadius - d) + 0.5f, 0.0f, 1.0f);
      if (c > 0.0f) {
        const long alpha = std::clamp(std::lround(c * 255.0f), 0L, 255L);
        set_pixel(rgba, x, y, kDiscRed, kDiscGreen, kDiscBlue, static_cast<std::uint8_t>(alpha));
      }
    }
  }
}

std::string badge_text(std::int32_t count) {
  return count < kFirstCountShownAsPlus ? std::to_string(count) : std::string("99+");
}

void draw_text(std::vector<std::uint8_t>& rgba, const std::string& text) {
  const int n = static_cast<int>(text.size());
  const int width = kGlyphAdvance * n - 1;  // font columns, no empty column after the last glyph
  // One digit gives width 3, and 22 / 3 = 7 is clamped to 4. Two digits give width 7 and scale 3,
  // and "99+" gives width 11 and scale 2.
  const int scale = std::clamp(kLineBudget / width, kMinScale, kMaxScale);
  const int x0 = (kSide - width * scale) / 2;
  // For "99+" at scale 2, the line is 22 pixels wide and 10 tall, so it starts at (5, 11).
  const int y0 = (kSide - kGlyphRows * scale) / 2;

  for (int i = 0; i < n; ++i) {
    const auto glyph = badge_glyph(text[static_cast<std::size_t>(i)]);
    // A character outside the font, such as the "-" of a negative count, leaves its cell empty but
    // still takes its advance.
    if (!glyph) continue;
    for (int r = 0; r < kGlyphRows; ++r) {
      for (int k = 0; k < kGlyphColumns; ++k) {
        // Bit 2 is the left column, so column k is read by shifting right by 2 - k.
        const bool lit = (glyph->rows[static_cast<std::size_t>(r)] >> (kGlyphColumns - 1 - k)) & 1;
        if (!lit) continue;
        const int left = x0 + (kGlyphAdvance * i + k) * scale;
        const int top = y0 + r * scale;
        for (int y = top; y < top + scale; ++y) {
          for (int x = left; x < left + scale; ++x) {
            if (x < 0 || x >= kSide || y < 0 || y >= kSide) continue;
            set_pixel(rgba, x, y, 255, 255, 255, 255);
          }
        }
      }
    }
  }
}

}  // namespace

std::optional<BadgeGlyph> badge_glyph(char character) {
  for (const auto& glyph : BADGE_FONT) {
    if (glyph.character == character) return glyph;
  }
  return std::nullopt;
}

BadgeImage render_badge(std::int32_t count) {
  BadgeImage image;
  image.width = kBadgeSide;
  image.height = kBadgeSide;
  // Every byte starts at zero, so pixels the disc does not reach stay fully transparent.
  image.rgba.assign(4 * kBadgeSide * kBadgeSide, 0);
  draw_disc(image.rgba);
  draw_text(image.rgba, badge_text(count));
  return image;
}

}  // namespace brenvo::badge
