#pragma once

// Images a page makes (plugin:image|…): straight-alpha RGBA pixels with their size, kept in the
// resource table under the kind "image", and the limits every image of a page, and all of them
// together, keep to, so that no page can make the program allocate or copy without bound: an
// image's pixels are weighed in the ledger before they are made (from the header, for a decode)
// and count as long as the image lives, and so do the copies icons make of them and the answers
// that carry them to the page. Plain data only; any thread.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "shell/command_frame.h"
#include "shell/page_api/resources.h"

namespace brenvo::shell::page_api {

inline constexpr std::string_view kImageKind = "image";

// Icons and menu images are small; these bounds leave room for any sensible one.
inline constexpr std::uint64_t kMaxImageSide = 4096;
inline constexpr std::uint64_t kMaxImagePixels = 4096ull * 4096;           // 64 MiB of RGBA
inline constexpr std::size_t kMaxEncodedImageBytes = 16u * 1024 * 1024;   // PNG, JPEG or ICO file
// What one web view keeps alive at once: 256 images, with 256 MiB of pixels together (four of the
// largest), counting the images being made (decoded) and the icons' copies of their pixels.
inline constexpr ResourceCap kImageCap{"images", 256, 256ull * 1024 * 1024};
// The answers of plugin:image|rgba (the pixels as Base64 text) a web view's page may have under way
// at once, from when they are asked until their last slice has left: one of the largest images
// (85.3 MiB of text) or many small ones.
inline constexpr ResourceCap kAnswerCap{"answers under way", 0, 128ull * 1024 * 1024, "wait for some first"};

struct PageImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;  // rows top to bottom, 4 bytes a pixel, alpha not premultiplied
  LedgerShare weight{};            // the pixels in the ledger, under kImageCap, while the image lives
};

// The bytes of the RGBA pixels of a `width` x `height` image.
inline std::uint64_t rgba_bytes(std::uint64_t width, std::uint64_t height) { return width * height * 4; }

// Fails unless both sides are from 1 to kMaxImageSide and the image holds at most
// kMaxImagePixels pixels.
Status check_image_size(std::uint64_t width, std::uint64_t height);

struct ImageSize {
  std::uint64_t width = 0;
  std::uint64_t height = 0;
};
// The size plugin:image|new {rgba, width, height} asks for, within the bounds; its pixels are
// weighed from it before they are read.
Result<ImageSize, CommandError> image_size_from_new_args(const nlohmann::json& args);
// plugin:image|new {rgba, width, height}: the pixels must be exactly width × height × 4 bytes.
Result<PageImage, CommandError> image_from_new_args(const nlohmann::json& args);

// The largest size the first image of the ICO file `bytes` may decode to, read from its headers
// before anything is decoded: its entry in the file's directory and the header of the PNG or BMP
// image it holds may differ, and a decoder may go by either, so the larger of each side. Nothing
// when the bytes hold no such image.
std::optional<ImageSize> ico_image_size_bound(std::span<const std::uint8_t> bytes);

// Where an image file a page names lies: one of the roots and the parts of the path below it.
struct ImageFilePlace {
  std::string root;
  std::vector<std::string> parts;
};

// plugin:image|from_path reads only image files the user would pick for a page: `path` (as the
// page names it; no link is resolved) must lie inside one of `roots` (the user's home folder, the
// program's resource folder), have no empty, "." or ".." part and no hidden (".") part below that
// root, where programs keep their data and keys, and end in .png, .jpg, .jpeg or .ico. The file
// is then opened part by part below the root without following a link, and its kind and size are
// checked on the opened file.
Result<ImageFilePlace> check_image_path(std::string_view path, const std::vector<std::string>& roots);

// {width, height}
nlohmann::json image_size_json(const PageImage& image);

}  // namespace brenvo::shell::page_api
