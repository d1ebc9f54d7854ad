/*
 * Tests render_badge's 32×32 straight-RGBA image. The tests check the size, the exact alphas of
 * the disc's rounded rim on the top rows, and the count of opaque, rim and clear pixels. They also
 * check that the white pixels are exactly the font cells of the count's text at its scale and
 * top-left corner. expected_white rebuilds that layout from badge_glyph alone, so any change in
 * the renderer's placement shows up as a difference between two sets.
 */
#include "badge/badge.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <set>
#include <string>
#include <vector>

namespace brenvo::badge {
namespace {

using Pixel = std::array<int, 4>;

constexpr Pixel kWhite{255, 255, 255, 255};
// The disc's colour at full alpha; rim pixels share its RGB and have lower alpha.
constexpr Pixel kDiscOpaque{184, 122, 69, 255};
constexpr Pixel kClear{0, 0, 0, 0};

Pixel pixel(const BadgeImage& image, int x, int y) {
  // Pixels are row-major, 32 wide, 4 bytes each, so pixel (1, 2) starts at 4 * (64 + 1) = 260.
  const std::size_t at = 4 * (32 * static_cast<std::size_t>(y) + static_cast<std::size_t>(x));
  return {image.rgba[at], image.rgba[at + 1], image.rgba[at + 2], image.rgba[at + 3]};
}

// The glyph blocks expected for a text: which pixels are white, drawn independently of the
// renderer from the font table, the scale and the line's top-left corner.
std::set<std::pair<int, int>> expected_white(const std::string& text, int scale, int x0, int y0) {
  // Each glyph is 3 cells wide and 5 high, and glyphs advance 4 cells; each cell becomes a scale ×
  // scale block, so for "42" at scale 3 from x0 5 the "2" starts at column 5 + 4·3 = 17.
  std::set<std::pair<int, int>> white;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto glyph = badge_glyph(text[i]);
    EXPECT_TRUE(glyph.has_value()) << text[i];
    for (int r = 0; r < 5; ++r) {
      for (int k = 0; k < 3; ++k) {
        // Bit 2 of a row is the leftmost column (k = 0), and bit 0 is the rightmost.
        if (!((glyph->rows[static_cast<std::size_t>(r)] >> (2 - k)) & 1)) continue;
        for (int dy = 0; dy < scale; ++dy) {
          for (int dx = 0; dx < scale; ++dx) {
            white.insert({x0 + (4 * static_cast<int>(i) + k) * scale + dx, y0 + r * scale + dy});
          }
        }
      }
    }
  }
  return white;
}

std::set<std::pair<int, int>> white_pixels(const BadgeImage& image) {
  std::set<std::pair<int, int>> white;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      // Only exactly opaque white counts, so partly blended pixels are left out.
      if (pixel(image, x, y) == kWhite) white.insert({x, y});
    }
  }
  return white;
}

TEST(RenderBadge, ImageIsThirtyTwoSquareStraightRgba) {
  const BadgeImage image = render_badge(1);
  EXPECT_EQ(image.width, 32u);
  EXPECT_EQ(image.height, 32u);
  // 32 × 32 pixels × 4 bytes = 4096.
  EXPECT_EQ(image.rgba.size(), 4096u);
}

// The disc alone is seen where no glyph reaches: the top two rows and the corners.
TEST(RenderBadge, TopRowsHaveTheRoundedRimAlphas) {
  const BadgeImage image = render_badge(42);
  // On row 0 only columns 12 to 19 are touched, with alphas symmetric about the centre.
  const std::vector<int> top = {28, 76, 109, 125, 125, 109, 76, 28};
  for (int x = 0; x < 32; ++x) {
    if (x >= 12 && x <= 19) {
      EXPECT_EQ(pixel(image, x, 0), (Pixel{184, 122, 69, top[static_cast<std::size_t>(x - 12)]})) << x;
    } else {
      EXPECT_EQ(pixel(image, x, 0), kClear) << x;
    }
  }
  // Row 1 is wider, covering columns 9 to 22 (14 pixels).
  const std::vector<int> second = {28, 125, 209, 255, 255, 255, 255, 255, 255, 255, 255, 209, 125, 28};
  for (int x = 0; x < 32; ++x) {
    const int alpha = (x >= 9 && x <= 22) ? second[static_cast<std::size_t>(x - 9)] : 0;
    EXPECT_EQ(pixel(image, x, 1)[3], alpha) << x;
  }
}

TEST(RenderBadge, DiscCoverageCountsAndRimColour) {
  // Count 1 paints few white pixels; check the disc on a badge whose glyph pixels are counted
  // back as opaque disc pixels.
  const BadgeImage image = render_badge(1);
  const auto white = white_pixels(image);
  int opaque = 0, rim = 0, untouched = 0;
  const std::set<int> rim_alphas = {12, 28, 76, 109, 125, 142, 209, 225};
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const Pixel p = pixel(image, x, y);
      // For count 1, the glyph's white pixels lie inside the disc and are counted back as opaque
      // disc.
      if (white.count({x, y}) || p == kDiscOpaque) {
        ++opaque;
      } else if (p == kClear) {
        ++untouched;
      } else {
        ++rim;
        EXPECT_TRUE(rim_alphas.count(p[3])) << x << "," << y << " alpha " << p[3];
        // The alpha is zeroed on both sides so that only the RGB is compared.
        EXPECT_EQ((Pixel{p[0], p[1], p[2], 0}), (Pixel{184, 122, 69, 0})) << x << "," << y;
      }
    }
  }
  // 716 + 96 + 212 = 1024 = 32 × 32, so each pixel falls into exactly one class.
  EXPECT_EQ(opaque, 716);
  EXPECT_EQ(rim, 96);
  EXPECT_EQ(untouched, 212);
}

struct LayoutCase {
  std::int32_t count;
  std::string text;
  int scale;
  int x0;
  int y0;
};

class BadgeLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(BadgeLayout, GlyphBlocksAreExactlyTheLitFontCells) {
  const auto& c = GetParam();
  const BadgeImage image = render_badge(c.count);
  // Set equality means no stray white pixel and none missing.
  EXPECT_EQ(white_pixels(image), expected_white(c.text, c.scale, c.x0, c.y0));
  EXPECT_EQ(pixel(image, 0, 0), kClear);
}

// One digit at scale 4 spans 12 columns from 10 (10 to 21); two digits at scale 3 span 7·3 = 21
// columns from 5 (5 to 25); "99+" at scale 2 spans 11·2 = 22 columns from 5 (5 to 26). Any count
// of 100 or more, up to INT_MAX, shows "99+".
INSTANTIATE_TEST_SUITE_P(Counts, BadgeLayout,
                         ::testing::Values(LayoutCase{1, "1", 4, 10, 6}, LayoutCase{7, "7", 4, 10, 6},
                                           LayoutCase{9, "9", 4, 10, 6}, LayoutCase{10, "10", 3, 5, 8},
                                           LayoutCase{42, "42", 3, 5, 8}, LayoutCase{99, "99", 3, 5, 8},
                                           LayoutCase{100, "99+", 2, 5, 11},
                                           LayoutCase{INT_MAX, "99+", 2, 5, 11}));

TEST(RenderBadge, SevenIsDrawnAtScaleFour) {
  const BadgeImage image = render_badge(7);
  std::set<std::pair<int, int>> expected;
  const auto block = [&](int x_from, int x_to, int y_from, int y_to) {
    for (int y = y_from; y <= y_to; ++y)
      for (int x = x_from; x <= x_to; ++x) expected.insert({x, y});
  };
  // The top row of "7" is lit across 12 × 4 pixels, the next row only its right cell (4 × 4), and
  // rows 2 to 4 its middle cell (4 × 12): 48 + 16 + 48 = 112.
  block(10, 21, 6, 9);
  block(18, 21, 10, 13);
  block(14, 17, 14, 25);
  EXPECT_EQ(white_pixels(image), expected);
  EXPECT_EQ(expected.size(), 112u);
  EXPECT_EQ(pixel(image, 15, 15), kWhite);
}

TEST(RenderBadge, GapBetweenTwoGlyphsShowsTheDisc) {
  const BadgeImage image = render_badge(42);
  // The "4" ends at column 5 + 3·3 − 1 = 13 and the "2" starts at 17, so columns 14 to 16 show the
  // disc.
  EXPECT_EQ(pixel(image, 15, 15), kDiscOpaque);
  EXPECT_EQ(pixel(image, 16, 16), kDiscOpaque);
  // "4" from column 5, "2" from column 17, rows 8 to 22.
  EXPECT_EQ(pixel(image, 5, 8), kWhite);
  EXPECT_EQ(pixel(image, 17, 8), kWhite);
  // Column 25 and row 22 are the last of "2"; column 26 and row 23 lie just past the glyphs.
  EXPECT_EQ(pixel(image, 25, 22), kWhite);
  EXPECT_NE(pixel(image, 26, 22), kWhite);
  EXPECT_NE(pixel(image, 5, 23), kWhite);
}

TEST(RenderBadge, PlusLineStartsGlyphsAtFiveThirteenTwentyOne) {
  const BadgeImage image = render_badge(100);
  // The "+" has its middle row lit across: columns 21 to 26 on rows 15 and 16.
  for (int x = 21; x <= 26; ++x) {
    EXPECT_EQ(pixel(image, x, 15), kWhite) << x;
    EXPECT_EQ(pixel(image, x, 16), kWhite) << x;
  }
  // The second "9" starts at 5 + 4·2 = 13, and the glyph rows run from 11 to 20, so rows 10 and 21
  // lie just outside.
  EXPECT_EQ(pixel(image, 13, 11), kWhite);
  EXPECT_NE(pixel(image, 5, 10), kWhite);
  EXPECT_EQ(pixel(image, 5, 11), kWhite);
  EXPECT_NE(pixel(image, 5, 21), kWhite);
}

}  // namespace
}  // namespace brenvo::badge
