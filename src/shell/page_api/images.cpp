#include "shell/page_api/images.h"

#include <cctype>
#include <string>

#include "shell/page_api/object_args.h"

namespace brenvo::shell::page_api {

Status check_image_size(std::uint64_t width, std::uint64_t height) {
  if (width == 0 || height == 0) return fail("An image needs a width and a height of at least 1 pixel");
  if (width > kMaxImageSide || height > kMaxImageSide || width * height > kMaxImagePixels) {
    return fail("The image of " + std::to_string(width) + " x " + std::to_string(height) +
                " pixels is too large: at most " + std::to_string(kMaxImageSide) + " pixels a side");
  }
  return {};
}

Result<PageImage, CommandError> image_from_new_args(const nlohmann::json& args) {
  constexpr std::string_view kCommand = "new";
  BRENVO_TRY(const std::uint64_t width, count_arg(args, kCommand, "width", kMaxImageSide));
  BRENVO_TRY(const std::uint64_t height, count_arg(args, kCommand, "height", kMaxImageSide));
  BRENVO_TRY_STATUS(check_image_size(width, height));
  const std::size_t expected = static_cast<std::size_t>(width * height * 4);
  BRENVO_TRY(std::vector<std::uint8_t> rgba, bytes_arg(args, kCommand, "rgba", kMaxImagePixels * 4));
  if (rgba.size() != expected) {
    return fail_command("The RGBA bytes of a " + std::to_string(width) + " x " + std::to_string(height) +
                        " image are " + std::to_string(expected) + " bytes, not " + std::to_string(rgba.size()));
  }
  return PageImage{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), std::move(rgba)};
}

Result<ImageFilePlace> check_image_path(std::string_view path, const std::vector<std::string>& roots) {
  const std::string refused = "Images are read only from .png, .jpg, .jpeg or .ico files in the user's home "
                              "folder or the program's resources, outside hidden folders";
  ImageFilePlace place;
  std::string_view below;
  for (std::string root : roots) {
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    if (root.empty() || root.front() != '/') continue;
    const std::string prefix = root == "/" ? root : root + "/";
    if (path.size() > prefix.size() && path.starts_with(prefix)) {
      below = path.substr(prefix.size());
      place.root = std::move(root);
      break;
    }
  }
  if (place.root.empty()) return fail(refused);
  std::size_t start = 0;
  while (start <= below.size()) {
    std::size_t slash = below.find('/', start);
    if (slash == std::string_view::npos) slash = below.size();
    const std::string_view part = below.substr(start, slash - start);
    // "." and ".." start with a dot too: the path names the file directly, never by a detour.
    if (part.empty() || part.front() == '.') return fail(refused);
    place.parts.emplace_back(part);
    start = slash + 1;
  }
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
