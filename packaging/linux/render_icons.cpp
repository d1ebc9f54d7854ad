// Renders the program's icon for the hicolor theme: the window icon's design drawn at each size,
// written as PNG files "<size>x<size>/apps/brenvo.png" below the output folder.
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
    if (!write_png(folder / "brenvo.png", size, brenvo::context::draw_window_icon(static_cast<std::size_t>(size)))) return 1;
  }
  return 0;
}
