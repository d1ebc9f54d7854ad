#include "context/window_icon.h"

namespace brenvo::context {

namespace {

struct Rgb {
  int r, g, b;
};

constexpr Rgb kBackground{0x0e, 0x10, 0x13};
constexpr Rgb kMarkLight{0xc8, 0x84, 0x49};
constexpr Rgb kMarkDark{0xb8, 0x7a, 0x45};

// Every pixel is sampled on a 4 x 4 grid; the share of samples inside a shape is its coverage,
// which gives the corners and the mark their soft edges.
constexpr int kSamples = 4;
constexpr int kSize = static_cast<int>(kWindowIconSize);
// Shapes are tested in units of 1/(2 * kSamples) pixel so that sample centres are whole numbers.
constexpr int kUnit = 2 * kSamples;

constexpr bool in_rounded_square(int x, int y) {
  constexpr int radius = 3 * kUnit;
  constexpr int low = radius, high = kSize * kUnit - radius;
  const int dx = x < low ? low - x : (x > high ? x - high : 0);
  const int dy = y < low ? low - y : (y > high ? y - high : 0);
  return dx * dx + dy * dy <= radius * radius;
}

// The mark: a disc of radius 2 px centred on the top centre, 5 px from the top edge.
constexpr bool in_mark(int x, int y) {
  const int dx = x - 8 * kUnit, dy = y - 5 * kUnit;
  return dx * dx + dy * dy <= (2 * kUnit) * (2 * kUnit);
}

// The stem: 1.5 px wide, from under the mark down to 4 px above the bottom edge.
constexpr bool in_stem(int x, int y) {
  return x >= 8 * kUnit - 6 && x <= 8 * kUnit + 6 && y >= 7 * kUnit && y <= 12 * kUnit;
}

constexpr int mix(int from, int to, int part, int whole) {
  return (from * (whole - part) + to * part + whole / 2) / whole;
}

constexpr std::array<std::uint8_t, kWindowIconSize * kWindowIconSize * 4> draw_icon() {
  std::array<std::uint8_t, kWindowIconSize * kWindowIconSize * 4> pixels{};
  constexpr int whole = kSamples * kSamples;
  for (int row = 0; row < kSize; ++row) {
    for (int column = 0; column < kSize; ++column) {
      int square = 0, mark = 0, stem = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const int x = column * kUnit + 2 * sx + 1;
          const int y = row * kUnit + 2 * sy + 1;
          if (!in_rounded_square(x, y)) continue;
          ++square;
          if (in_mark(x, y))
            ++mark;
          else if (in_stem(x, y))
            ++stem;
        }
      }
      // The copper parts are painted over the dark square by their coverage.
      Rgb colour = kBackground;
      const int copper = mark + stem;
      if (copper > 0) {
        const Rgb tone{mix(kMarkDark.r, kMarkLight.r, mark, copper),
                       mix(kMarkDark.g, kMarkLight.g, mark, copper),
                       mix(kMarkDark.b, kMarkLight.b, mark, copper)};
        colour = {mix(colour.r, tone.r, copper, whole), mix(colour.g, tone.g, copper, whole),
                  mix(colour.b, tone.b, copper, whole)};
      }
      const std::size_t at = static_cast<std::size_t>((row * kSize + column) * 4);
      pixels[at] = static_cast<std::uint8_t>(colour.r);
      pixels[at + 1] = static_cast<std::uint8_t>(colour.g);
      pixels[at + 2] = static_cast<std::uint8_t>(colour.b);
      pixels[at + 3] = static_cast<std::uint8_t>(mix(0, 255, square, whole));
    }
  }
  return pixels;
}

}  // namespace

constexpr std::array<std::uint8_t, kWindowIconSize* kWindowIconSize* 4> DEFAULT_WINDOW_ICON = draw_icon();

}  // namespace brenvo::context
