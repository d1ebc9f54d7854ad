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
// The design is drawn in a square of 16 units. For an icon of `size` pixels, shapes are tested
// in units of 1/(2 * kSamples * size) of a design unit, so that every sample centre is a whole
// number and each size is exact integer arithmetic (16 pixels: one design unit a pixel).
constexpr std::int64_t kDesign = 16;

struct Grid {
  std::int64_t unit;  // one design unit in grid steps
  constexpr std::int64_t at(double design_units) const { return static_cast<std::int64_t>(design_units * unit); }
};

constexpr bool in_rounded_square(const Grid& g, std::int64_t x, std::int64_t y) {
  const std::int64_t radius = 3 * g.unit;
  const std::int64_t low = radius, high = kDesign * g.unit - radius;
  const std::int64_t dx = x < low ? low - x : (x > high ? x - high : 0);
  const std::int64_t dy = y < low ? low - y : (y > high ? y - high : 0);
  return dx * dx + dy * dy <= radius * radius;
}

// The mark: a disc of radius 2 centred on the top centre, 5 from the top edge.
constexpr bool in_mark(const Grid& g, std::int64_t x, std::int64_t y) {
  const std::int64_t dx = x - 8 * g.unit, dy = y - 5 * g.unit;
  return dx * dx + dy * dy <= (2 * g.unit) * (2 * g.unit);
}

// The stem: 1.5 wide, from under the mark down to 4 above the bottom edge.
constexpr bool in_stem(const Grid& g, std::int64_t x, std::int64_t y) {
  return x >= g.at(8 - 0.75) && x <= g.at(8 + 0.75) && y >= 7 * g.unit && y <= 12 * g.unit;
}

constexpr int mix(int from, int to, int part, int whole) {
  return (from * (whole - part) + to * part + whole / 2) / whole;
}

// Paints `size` x `size` RGBA pixels into `pixels`.
template <class Pixels>
constexpr void paint(std::size_t size, Pixels& pixels) {
  const Grid grid{2 * kSamples * static_cast<std::int64_t>(size)};
  // A pixel is kDesign / size design units: 2 * kSamples * kDesign grid steps.
  const std::int64_t pixel = 2 * kSamples * kDesign;
  constexpr int whole = kSamples * kSamples;
  for (std::size_t row = 0; row < size; ++row) {
    for (std::size_t column = 0; column < size; ++column) {
      int square = 0, mark = 0, stem = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const std::int64_t x = static_cast<std::int64_t>(column) * pixel + (2 * sx + 1) * kDesign;
          const std::int64_t y = static_cast<std::int64_t>(row) * pixel + (2 * sy + 1) * kDesign;
          if (!in_rounded_square(grid, x, y)) continue;
          ++square;
          if (in_mark(grid, x, y))
            ++mark;
          else if (in_stem(grid, x, y))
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
      const std::size_t at = (row * size + column) * 4;
      pixels[at] = static_cast<std::uint8_t>(colour.r);
      pixels[at + 1] = static_cast<std::uint8_t>(colour.g);
      pixels[at + 2] = static_cast<std::uint8_t>(colour.b);
      pixels[at + 3] = static_cast<std::uint8_t>(mix(0, 255, square, whole));
    }
  }
}

constexpr std::array<std::uint8_t, kWindowIconSize * kWindowIconSize * 4> draw_icon() {
  std::array<std::uint8_t, kWindowIconSize * kWindowIconSize * 4> pixels{};
  paint(kWindowIconSize, pixels);
  return pixels;
}

}  // namespace

constexpr std::array<std::uint8_t, kWindowIconSize* kWindowIconSize* 4> DEFAULT_WINDOW_ICON = draw_icon();

std::vector<std::uint8_t> draw_window_icon(std::size_t size) {
  std::vector<std::uint8_t> pixels(size * size * 4);
  paint(size, pixels);
  return pixels;
}

}  // namespace brenvo::context
