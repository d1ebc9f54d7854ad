/*
 * Turns page-supplied image bytes into checked RGBA pixels and Qt icons, and reads image files for
 * pages. read_page_image_file resolves a path, checks it against the allowed roots and reads no
 * more than the encoded-size cap. decode_page_image accepts PNG, JPEG or ICO only, checks the size
 * from the header before decoding and again after, and copies the rows into a packed RGBA buffer
 * that icon_of can turn into a QIcon.
 */
#include "shell/qt/page_images.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include <QBuffer>
#include <QImageReader>
#include <QPixmap>

#include "shell/qt/icons.h"

namespace brenvo::shell::qt {

Result<page_api::PageImage> decode_page_image(const std::vector<std::uint8_t>& bytes) {
  // fromRawData wraps the caller's bytes without copying, so `bytes` must outlive data, buffer and
  // reader, which it does within this call.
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
  // A header that gives no size skips this early check; the check after decoding still applies.
  if (size.isValid()) BRENVO_TRY_STATUS(page_api::check_image_size(size.width(), size.height()));
  QImage image = reader.read();
  if (image.isNull()) return fail("The image cannot be decoded: " + reader.errorString().toStdString());
  BRENVO_TRY_STATUS(page_api::check_image_size(image.width(), image.height()));
  image = image.convertToFormat(QImage::Format_RGBA8888);
  page_api::PageImage out{static_cast<std::uint32_t>(image.width()), static_cast<std::uint32_t>(image.height()), {}};
  // Rows are copied one at a time because a QImage scan line may be padded; for example, a
  // 3-pixel-wide image gets 12-byte rows in out.rgba, whatever its bytesPerLine is.
  const std::size_t row = std::size_t{out.width} * 4;
  out.rgba.resize(row * out.height);
  for (std::uint32_t y = 0; y < out.height; ++y) {
    std::memcpy(out.rgba.data() + row * y, image.constScanLine(static_cast<int>(y)), row);
  }
  return out;
}

Result<std::vector<std::uint8_t>> read_page_image_file(const std::string& path, const std::vector<std::string>& roots) {
  // Only an absolute path without an embedded NUL is accepted; canonical then resolves links and
  // "..", so the roots check sees the real location.
  if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos) {
    return fail("An image file is named by an absolute path");
  }
  std::error_code error;
  const std::filesystem::path canonical = std::filesystem::canonical(path, error);
  if (error) return fail("The image file cannot be read: " + error.message());
  std::vector<std::string> canonical_roots;
  for (const std::string& root : roots) {
    const auto resolved = std::filesystem::canonical(root, error);
    // A root that cannot be resolved, for example one that does not exist, is left out and so
    // allows nothing.
    if (!error) canonical_roots.push_back(resolved.string());
  }
  BRENVO_TRY_STATUS(page_api::check_image_path(canonical.string(), canonical_roots));
  // The resolved path is opened without following a link that may have been put there since,
  // and without waiting on a pipe; what is opened is checked, not what was looked at before.
  const int fd = ::open(canonical.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail("The image file cannot be read: " + std::string(std::strerror(errno)));
  struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
  } closer{fd};
  struct stat info {};
  // The check is made on the opened descriptor, so a directory, device or FIFO is refused even if
  // the path named a file before.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return fail("The image path is not a regular file");
  if (static_cast<std::uint64_t>(info.st_size) > page_api::kMaxEncodedImageBytes) {
    return fail("The image file is larger than " + std::to_string(page_api::kMaxEncodedImageBytes) + " bytes");
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
  std::size_t done = 0;
  // The loop retries on EINTR and stops at end of file; if the file shrank after fstat, the resize
  // trims the unread tail.
  while (done < bytes.size()) {
    const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return fail("The image file cannot be read: " + std::string(std::strerror(errno)));
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  bytes.resize(done);
  return bytes;
}

QIcon icon_of(const page_api::PageImage& image) {
  const QImage pixels = image_from_rgba(image.rgba, image.width, image.height);
  // An image_from_rgba result that is null gives an empty QIcon instead of an error.
  return pixels.isNull() ? QIcon() : QIcon(QPixmap::fromImage(pixels));
}

}  // namespace brenvo::shell::qt
