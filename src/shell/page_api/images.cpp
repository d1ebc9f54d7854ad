/*
 * Checks what a page asks for before any pixels are made: both sides and the pixel count against
 * the limits, the exact byte length of raw RGBA, an upper bound on an ICO's decoded size read only
 * from its headers, and where a named image file lies below an allowed root.
 * image_size_from_new_args is the part of image_from_new_args that runs before the pixels are
 * read, so their weight can be booked first.
 */
#include "shell/page_api/images.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

#include "shell/page_api/object_args.h"

namespace brenvo::shell::page_api {

Status check_image_size(std::uint64_t width, std::uint64_t height) {
  if (width == 0 || height == 0) return fail("An image needs a width and a height of at least 1 pixel");
  // The sides are compared before their product is taken, so the product is at most 4096 x 4096
  // and cannot overflow.
  if (width > kMaxImageSide || height > kMaxImageSide || width * height > kMaxImagePixels) {
    return fail("The image of " + std::to_string(width) + " x " + std::to_string(height) +
                " pixels is too large: at most " + std::to_string(kMaxImageSide) + " pixels a side");
  }
  return {};
}

Result<ImageSize, CommandError> image_size_from_new_args(const nlohmann::json& args) {
  constexpr std::string_view kCommand = "new";
  BRENVO_TRY(const std::uint64_t width, count_arg(args, kCommand, "width", kMaxImageSide));
  BRENVO_TRY(const std::uint64_t height, count_arg(args, kCommand, "height", kMaxImageSide));
  BRENVO_TRY_STATUS(check_image_size(width, height));
  return ImageSize{width, height};
}

Result<PageImage, CommandError> image_from_new_args(const nlohmann::json& args) {
  constexpr std::string_view kCommand = "new";
  BRENVO_TRY(const ImageSize size, image_size_from_new_args(args));
  const auto [width, height] = size;
  // The size was checked, so this is at most kMaxImagePixels x 4; a 2 x 3 image needs 24 bytes.
  const std::size_t expected = static_cast<std::size_t>(rgba_bytes(width, height));
  BRENVO_TRY(std::vector<std::uint8_t> rgba, bytes_arg(args, kCommand, "rgba", kMaxImagePixels * 4));
  if (rgba.size() != expected) {
    return fail_command("The RGBA bytes of a " + std::to_string(width) + " x " + std::to_string(height) +
                        " image are " + std::to_string(expected) + " bytes, not " + std::to_string(rgba.size()));
  }
  return PageImage{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), std::move(rgba), {}};
}

namespace {

// Reads `size` bytes starting at `at`, the last one highest: the bytes 01 02 give 0x0201.
std::uint32_t little_endian(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t size) {
  std::uint32_t value = 0;
  for (std::size_t i = size; i-- > 0;) value = value << 8 | bytes[at + i];
  return value;
}

std::uint32_t big_endian32(std::span<const std::uint8_t> bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value = value << 8 | bytes[at + i];
  return value;
}

}  // namespace

std::optional<ImageSize> ico_image_size_bound(std::span<const std::uint8_t> bytes) {
  // ICONDIR: reserved 0, type 1 (icon) or 2 (cursor), the number of entries; then 16-byte entries
  // of width and height (0 stands for 256), …, the image's size and where it starts.
  constexpr std::size_t kDirectory = 6, kEntry = 16;
  // Fewer bytes than the directory plus one entry, or a non-zero reserved field, mean the bytes
  // are not an ICO.
  if (bytes.size() < kDirectory + kEntry || little_endian(bytes, 0, 2) != 0) return std::nullopt;
  const std::uint32_t type = little_endian(bytes, 2, 2);
  if ((type != 1 && type != 2) || little_endian(bytes, 4, 2) == 0) return std::nullopt;
  const auto listed = [](std::uint8_t side) { return side == 0 ? 256u : std::uint32_t{side}; };
  // Only the first entry is read; a listed side of 0 stands for 256, so an entry of 0 x 16 gives
  // 256 x 16.
  ImageSize size{listed(bytes[kDirectory]), listed(bytes[kDirectory + 1])};
  const std::size_t start = little_endian(bytes, kDirectory + 12, 4);
  // An image start past the end leaves the directory's size as the bound.
  if (start >= bytes.size()) return size;
  const std::span<const std::uint8_t> image = bytes.subspan(start);
  constexpr std::uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // 24 bytes reach the end of the PNG header's height field, which lies at bytes 20 to 23.
  if (image.size() >= 24 && std::equal(std::begin(kPngSignature), std::end(kPngSignature), image.begin())) {
    // The PNG's first chunk is its header: width and height, big-endian.
    size.width = std::max<std::uint64_t>(size.width, big_endian32(image, 16));
    size.height = std::max<std::uint64_t>(size.height, big_endian32(image, 20));
  } else if (image.size() >= 12) {
    // A BMP's header without its file header: its size, then width and height (signed; the height
    // counts the image and its mask).
    const auto side = [&](std::size_t at) {
      // The side is read as a signed 32-bit value and its magnitude taken in 64 bits, so a
      // negative height (rows stored top down) still bounds the size.
      return static_cast<std::uint64_t>(std::abs(std::int64_t{static_cast<std::int32_t>(little_endian(image, at, 4))}));
    };
    size.width = std::max(size.width, side(4));
    // The BMP height covers the image and its mask, so it is halved: a recorded 64 gives 32.
    size.height = std::max(size.height, side(8) / 2);
  }
  return size;
}

Result<ImageFilePlace> check_image_path(std::string_view path, const std::vector<std::string>& roots) {
  const std::string refused = "Images are read only from .png, .jpg, .jpeg or .ico files in the user's home "
                              "folder or the program's resources, outside hidden folders";
  ImageFilePlace place;
  std::string_view below;
  // Each root is copied so its trailing slashes can be stripped; "/home/u/" becomes "/home/u", "/"
  // stays as it is, and relative roots are skipped. The first root that prefixes the path wins.
  for (std::string root : roots) {
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    if (root.empty() || root.front() != '/') continue;
    const std::string prefix = root == "/" ? root : root + "/";
    // The path must be longer than the prefix, so a root itself is never taken as the file.
    if (path.size() > prefix.size() && path.starts_with(prefix)) {
      below = path.substr(prefix.size());
      place.root = std::move(root);
      break;
    }
  }
  if (place.root.empty()) return fail(refused);
  std::size_t start = 0;
  // The `<=` also visits the part after the last slash, so a trailing slash gives an empty last
  // part and is refused; "Pictures/a.png" gives the parts Pictures and a.png.
  while (start <= below.size()) {
    std::size_t slash = below.find('/', start);
    if (slash == std::string_view::npos) slash = below.size();
    const std::string_view part = below.substr(start, slash - start);
    // "." and ".." start with a dot too: the path names the file directly, never by a detour.
    if (part.empty() || part.front() == '.') return fail(refused);
    place.parts.emplace_back(part);
    start = slash + 1;
  }
  // parts holds at least one element here because `below` is non-empty; the extension is compared
  // in lower case, so "A.PNG" passes.
  std::string name = place.parts.back();
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const bool image_name = name.ends_with(".png") || name.ends_with(".jpg") || name.ends_with(".jpeg") ||
                          name.ends_with(".ico");
  if (!image_name) return fail(refused);
  return place;
}

nlohmann::json image_size_json(const PageImage& image) {
  return {{"width", image.width}, {"height", image.height}};
}

}  // namespace brenvo::shell::page_api
