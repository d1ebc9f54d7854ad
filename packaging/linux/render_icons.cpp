// Renders the program's icon for the hicolor theme: the design of the window icon (a dark
// rounded square with a copper mark above a thin stem) drawn at any size, written as PNG files
// "<size>x<size>/apps/brenvo.png" below the output folder. At 16 pixels the drawing must be
// the window icon itself, pixel for pixel; the tool fails otherwise, so the two cannot drift.
//
// Usage: render_icons OUTPUT_FOLDER SIZE...

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "context/window_icon.h"

namespace {

struct Rgb {
  int r, g, b;
};

constexpr Rgb kBackground{0x0e, 0x10, 0x13};
constexpr Rgb kMarkLight{0xc8, 0x84, 0x49};
constexpr Rgb kMarkDark{0xb8, 0x7a, 0x45};

// Samples per pixel along each axis; the share of samples inside a shape is its coverage.
constexpr int kSamples = 4;

// Shapes in the window icon's own 16-unit square, `x` and `y` in those units.
bool in_rounded_square(double x, double y) {
  constexpr double radius = 3, low = radius, high = 16 - radius;
  const double dx = x < low ? low - x : (x > high ? x - high : 0);
  const double dy = y < low ? low - y : (y > high ? y - high : 0);
  return dx * dx + dy * dy <= radius * radius;
}
bool in_mark(double x, double y) { return (x - 8) * (x - 8) + (y - 5) * (y - 5) <= 4; }
bool in_stem(double x, double y) { return x >= 8 - 0.75 && x <= 8 + 0.75 && y >= 7 && y <= 12; }

int mix(int from, int to, int part, int whole) {
  return (from * (whole - part) + to * part + whole / 2) / whole;
}

std::vector<std::uint8_t> draw(int size) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * size * 4);
  const double scale = 16.0 / size;
  constexpr int whole = kSamples * kSamples;
  for (int row = 0; row < size; ++row) {
    for (int column = 0; column < size; ++column) {
      int square = 0, mark = 0, stem = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const double x = (column + (2 * sx + 1) / (2.0 * kSamples)) * scale;
          const double y = (row + (2 * sy + 1) / (2.0 * kSamples)) * scale;
          if (!in_rounded_square(x, y)) continue;
          ++square;
          if (in_mark(x, y))
            ++mark;
          else if (in_stem(x, y))
            ++stem;
        }
      }
      Rgb colour = kBackground;
      const int copper = mark + stem;
      if (copper > 0) {
        const Rgb tone{mix(kMarkDark.r, kMarkLight.r, mark, copper),
                       mix(kMarkDark.g, kMarkLight.g, mark, copper),
                       mix(kMarkDark.b, kMarkLight.b, mark, copper)};
        colour = {mix(colour.r, tone.r, copper, whole), mix(colour.g, tone.g, copper, whole),
                  mix(colour.b, tone.b, copper, whole)};
      }
      const std::size_t at = (static_cast<std::size_t>(row) * size + column) * 4;
      pixels[at] = static_cast<std::uint8_t>(colour.r);
      pixels[at + 1] = static_cast<std::uint8_t>(colour.g);
      pixels[at + 2] = static_cast<std::uint8_t>(colour.b);
      pixels[at + 3] = static_cast<std::uint8_t>(mix(0, 255, square, whole));
    }
  }
  return pixels;
}

bool write_png(const std::filesystem::path& path, int size, const std::vector<std::uint8_t>& pixels) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(size);
  image.height = static_cast<png_uint_32>(size);
  image.format = PNG_FORMAT_RGBA;
  // Written beside the target and renamed over it, so that no half-written icon is left.
  const std::filesystem::path part = path.string() + ".part";
  if (!png_image_write_to_file(&image, part.c_str(), 0, pixels.data(), 0, nullptr)) {
    std::fprintf(stderr, "render_icons: %s: %s\n", part.c_str(), image.message);
    return false;
  }
  std::error_code error;
  std::filesystem::rename(part, path, error);
  if (error) std::fprintf(stderr, "render_icons: %s: %s\n", path.c_str(), error.message().c_str());
  return !error;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: render_icons OUTPUT_FOLDER SIZE...\n");
    return 2;
  }
  const auto& window_icon = brenvo::context::DEFAULT_WINDOW_ICON;
  if (draw(16) != std::vector<std::uint8_t>(window_icon.begin(), window_icon.end())) {
    std::fprintf(stderr, "render_icons: the 16-pixel drawing differs from the window icon\n");
    return 1;
  }
  const std::filesystem::path output = argv[1];
  for (int i = 2; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size < 16 || size > 1024) {
      std::fprintf(stderr, "render_icons: unsupported size %s\n", argv[i]);
      return 2;
    }
    const std::string name = std::to_string(size) + "x" + std::to_string(size);
    const std::filesystem::path folder = output / name / "apps";
    std::filesystem::create_directories(folder);
    if (!write_png(folder / "brenvo.png", size, draw(size))) return 1;
  }
  return 0;
}
