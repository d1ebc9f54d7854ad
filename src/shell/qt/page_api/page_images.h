#pragma once

// The page API's images on the Qt side: decoding the PNG, JPEG and ICO bytes a page sends or
// names with Qt's image readers, within the bounds of page_api/images.h, and turning a page's
// image into an icon. Decoding runs on any thread; icons are made on the GUI thread.

#include <cstdint>
#include <string>
#include <vector>

#include <QIcon>

#include "base/result.h"
#include "shell/page_api/images.h"

namespace brenvo::shell::qt {

// PNG, JPEG or ICO bytes (the first image of an ICO file); other formats are refused, so no
// reader that may fetch more than the bytes given (vector images) ever runs.
Result<page_api::PageImage> decode_page_image(const std::vector<std::uint8_t>& bytes);

// The bytes of an image file a page names, under the rules of page_api::check_image_path
// against `roots` (each as set and where it really lies): opened part by part below its root
// without following a link, and read only when the opened file is a regular file (no device or
// pipe) of at most kMaxEncodedImageBytes.
Result<std::vector<std::uint8_t>> read_page_image_file(const std::string& path, const std::vector<std::string>& roots);

QIcon icon_of(const page_api::PageImage& image);

}  // namespace brenvo::shell::qt
