#include "shell/qt/page_api/page_images.h"

#include <cerrno>
#include <cstring>

#include <QBuffer>
#include <QImageReader>
#include <QPixmap>

#include "platform/fs.h"
#include "shell/qt/app/icons.h"

namespace brenvo::shell::qt {

Result<page_api::PageImage> decode_page_image(const std::vector<std::uint8_t>& bytes) {
  QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                            static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setDecideFormatFromContent(true);
  const QByteArray format = reader.format();
  if (format != "png" && format != "jpeg" && format != "jpg" && format != "ico") {
    return fail("The bytes are not a PNG, JPEG or ICO image");
  }
  // The header tells the size; nothing is decoded for an image too large to keep.
  const QSize size = reader.size();
  if (size.isValid()) BRENVO_TRY_STATUS(page_api::check_image_size(size.width(), size.height()));
  QImage image = reader.read();
  if (image.isNull()) return fail("The image cannot be decoded: " + reader.errorString().toStdString());
  BRENVO_TRY_STATUS(page_api::check_image_size(image.width(), image.height()));
  image = image.convertToFormat(QImage::Format_RGBA8888);
  page_api::PageImage out{static_cast<std::uint32_t>(image.width()), static_cast<std::uint32_t>(image.height()), {}};
  const std::size_t row = std::size_t{out.width} * 4;
  out.rgba.resize(row * out.height);
  for (std::uint32_t y = 0; y < out.height; ++y) {
    std::memcpy(out.rgba.data() + row * y, image.constScanLine(static_cast<int>(y)), row);
  }
  return out;
}

Result<std::vector<std::uint8_t>> read_page_image_file(const std::string& path, const std::vector<std::string>& roots) {
  if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos) {
    return fail("An image file is named by an absolute path");
  }
  // A root is the user's own folder, taken as it is set and also where it really lies; below it
  // no link is followed.
  std::vector<std::string> known_roots = roots;
  for (const std::string& root : roots) {
    if (auto resolved = platform::resolve_real_path(root); resolved && *resolved != root) known_roots.push_back(*resolved);
  }
  BRENVO_TRY(const page_api::ImageFilePlace place, page_api::check_image_path(path, known_roots));
  // One lookup, part by part from the root: nothing looked at before can be swapped under the
  // open, and what is opened is checked, not its name.
  auto file = platform::open_for_read_below(place.root, place.parts);
  if (!file) {
    const int code = file.error().code;
    if (code == ELOOP || code == ENOTDIR) {
      return fail("The image path holds a link or a part that is no folder; links are not followed");
    }
    return fail("The image file cannot be read: " + file.error().message);
  }
  const auto info = platform::open_file_info(*file);
  if (!info || !info->is_regular_file()) return fail("The image path is not a regular file");
  if (info->size > page_api::kMaxEncodedImageBytes) {
    return fail("The image file is larger than " + std::to_string(page_api::kMaxEncodedImageBytes) + " bytes");
  }
  std::vector<std::uint8_t> bytes;
  bytes.reserve(static_cast<std::size_t>(info->size));
  // One byte past the cap tells a file that grew since its size was read.
  if (auto read = platform::read_bounded(*file, page_api::kMaxEncodedImageBytes + 1, bytes); !read) {
    return fail("The image file cannot be read: " + read.error().message);
  }
  if (bytes.size() > page_api::kMaxEncodedImageBytes) {
    return fail("The image file is larger than " + std::to_string(page_api::kMaxEncodedImageBytes) + " bytes");
  }
  return bytes;
}

QIcon icon_of(const page_api::PageImage& image) {
  const QImage pixels = image_from_rgba(image.rgba, image.width, image.height);
  return pixels.isNull() ? QIcon() : QIcon(QPixmap::fromImage(pixels));
}

}  // namespace brenvo::shell::qt
