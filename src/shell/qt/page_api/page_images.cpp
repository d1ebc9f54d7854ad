#include "shell/qt/page_api/page_images.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <QBuffer>
#include <QImageReader>
#include <QPixmap>

#include "platform/fs.h"
#include "shell/qt/window/icons.h"

namespace brenvo::shell::qt {
namespace {

// Rows converted at a time: a conversion's own copy stays at a strip's size.
constexpr int kStripRows = 64;

// The rows of `source` as straight RGBA into `out` (width x height x 4 bytes), a strip at a time.
// `source` may lie in `out` itself: each strip is converted out of place and written back over
// the rows it came from.
void copy_as_rgba(const QImage& source, std::uint8_t* out) {
  const std::size_t row = static_cast<std::size_t>(source.width()) * 4;
  const bool there_already = source.format() == QImage::Format_RGBA8888 && source.constBits() == out &&
                             static_cast<std::size_t>(source.bytesPerLine()) == row;
  if (there_already) return;
  for (int top = 0; top < source.height(); top += kStripRows) {
    const int rows = std::min(kStripRows, source.height() - top);
    QImage strip(source.constScanLine(top), source.width(), rows, source.bytesPerLine(), source.format());
    if (!source.colorTable().isEmpty()) strip.setColorTable(source.colorTable());
    const QImage converted = strip.convertToFormat(QImage::Format_RGBA8888);
    for (int y = 0; y < rows; ++y) {
      std::memcpy(out + row * static_cast<std::size_t>(top + y), converted.constScanLine(y), row);
    }
  }
}

// The bytes a decoder's own image of `size` in `format` takes; the deepest a PNG decodes to
// (16 bits a channel) when the header does not tell.
std::uint64_t decoder_image_bytes(page_api::ImageSize size, QImage::Format format) {
  const std::uint64_t bits =
      format == QImage::Format_Invalid ? 64 : QImage::toPixelFormat(format).bitsPerPixel();
  return (size.width * bits + 7) / 8 * size.height;
}

}  // namespace

Result<page_api::PageImage> decode_page_image(const std::vector<std::uint8_t>& bytes,
                                              page_api::ResourceLedger& ledger, std::string_view webview) {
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
  // The size from the header, before anything is decoded. An ICO file's directory may give
  // another size than the image it holds, so both count.
  const bool ico = format == "ico";
  page_api::ImageSize size;
  if (ico) {
    const auto bound = page_api::ico_image_size_bound(bytes);
    if (!bound) return fail("The image cannot be decoded: the ICO file holds no image");
    size = *bound;
  } else {
    const QSize header = reader.size();
    if (!header.isValid()) return fail("The image cannot be decoded: its header gives no size");
    size = {static_cast<std::uint64_t>(header.width()), static_cast<std::uint64_t>(header.height())};
  }
  BRENVO_TRY_STATUS(page_api::check_image_size(size.width, size.height));

  // PNG and JPEG decoders of 32-bit colour write straight into the pixels kept; the others make
  // an image of their own first, which counts while it lives.
  const QImage::Format decoded_format = reader.imageFormat();
  const bool in_place = !ico && decoded_format != QImage::Format_Invalid &&
                        QImage::toPixelFormat(decoded_format).bitsPerPixel() == 32;
  const std::uint64_t pixels = page_api::rgba_bytes(size.width, size.height);
  const std::uint64_t own_image = in_place ? 0 : decoder_image_bytes(size, decoded_format);
  BRENVO_TRY(page_api::LedgerShare weight, ledger.join(webview, page_api::kImageCap, 1, pixels + own_image));

  const auto width = static_cast<int>(size.width);
  const auto height = static_cast<int>(size.height);
  page_api::PageImage out{static_cast<std::uint32_t>(size.width), static_cast<std::uint32_t>(size.height),
                          {}, {}};
  QImage decoded;
  if (in_place) {
    out.rgba.resize(pixels);
    decoded = QImage(out.rgba.data(), width, height, width * 4, decoded_format);
  }
  if (!reader.read(&decoded)) return fail("The image cannot be decoded: " + reader.errorString().toStdString());
  // Within the size weighed: exactly it where the header is the image's own, at most it for ICO.
  const bool fits = ico ? decoded.width() <= width && decoded.height() <= height
                        : decoded.width() == width && decoded.height() == height;
  if (!fits) return fail("The image cannot be decoded: its pixels are not of the size its header gives");
  BRENVO_TRY_STATUS(page_api::check_image_size(decoded.width(), decoded.height()));
  if (!in_place) {
    out.width = static_cast<std::uint32_t>(decoded.width());
    out.height = static_cast<std::uint32_t>(decoded.height());
    out.rgba.resize(page_api::rgba_bytes(out.width, out.height));
  }
  copy_as_rgba(decoded, out.rgba.data());
  decoded = QImage();
  weight.shrink_to(out.rgba.size());
  out.weight = std::move(weight);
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

Result<PageIcon> page_icon(const page_api::PageImage& image, page_api::ResourceLedger& ledger,
                           std::string_view webview) {
  BRENVO_TRY(page_api::LedgerShare weight,
             ledger.join(webview, page_api::kImageCap, 0, page_api::rgba_bytes(image.width, image.height)));
  QImage pixels = image_from_rgba(image.rgba, image.width, image.height);
  if (pixels.isNull()) return PageIcon{QIcon(), {}};
  // The pixmap takes the copy's pixels over, converting them where they lie: one copy, the one
  // weighed.
  return PageIcon{QIcon(QPixmap::fromImage(std::move(pixels))), std::move(weight)};
}

}  // namespace brenvo::shell::qt
