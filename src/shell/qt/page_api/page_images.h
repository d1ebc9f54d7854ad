#pragma once

// The page API's images on the Qt side: decoding the PNG, JPEG and ICO bytes a page sends or
// names with Qt's image readers, within the bounds of page_api/images.h, and turning a page's
// image into an icon. What either makes is weighed in the web view's ledger before it is made.
// Decoding runs on any thread; icons are made on the GUI thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <QIcon>

#include "base/result.h"
#include "shell/page_api/images.h"
#include "shell/page_api/resource_ledger.h"

namespace brenvo::shell::qt {

// PNG, JPEG or ICO bytes (the first image of an ICO file); other formats are refused, so no
// reader that may fetch more than the bytes given (vector images) ever runs. The image's size is
// read from its header and its pixels weighed for `webview` under kImageCap before anything is
// decoded, with the decoder's own copy while it lives where the decoder cannot write into the
// pixels kept (8-bit, 16-bit and ICO images): over the cap nothing is decoded. PNG and JPEG of
// 32-bit colour are decoded straight into the pixels kept. The image keeps the weight of its
// pixels.
Result<page_api::PageImage> decode_page_image(const std::vector<std::uint8_t>& bytes,
                                              page_api::ResourceLedger& ledger, std::string_view webview);

// The bytes of an image file a page names, under the rules of page_api::check_image_path
// against `roots` (each as set and where it really lies): opened part by part below its root
// without following a link, and read only when the opened file is a regular file (no device or
// pipe) of at most kMaxEncodedImageBytes.
Result<std::vector<std::uint8_t>> read_page_image_file(const std::string& path, const std::vector<std::string>& roots);

// An icon made of a page's image: its own copy of the pixels, weighed for the web view under
// kImageCap for as long as the icon is kept.
struct PageIcon {
  QIcon icon;
  page_api::LedgerShare weight;
};
// Refused, and nothing copied, when the copy would take the web view over the cap.
Result<PageIcon> page_icon(const page_api::PageImage& image, page_api::ResourceLedger& ledger,
                           std::string_view webview);

}  // namespace brenvo::shell::qt
