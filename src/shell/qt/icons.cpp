/*
 * Converts raw straight-alpha RGBA buffers into QImages that own their pixels, and composes a
 * 32-pixel image of a window icon with a 20-pixel badge drawn over its lower right corner.
 */
#include "shell/qt/icons.h"

#include <QPainter>

namespace brenvo::shell::qt {
namespace {

constexpr int kOverlayCanvas = 32;
constexpr int kOverlayBadge = 20;

}  // namespace

QImage image_from_rgba(const std::vector<std::uint8_t>& rgba, std::uint32_t width, std::uint32_t height) {
  // The product is computed in 64 bits so that large dimensions cannot overflow. For example,
  // 16×16 needs exactly 1024 bytes.
  const std::uint64_t expected = std::uint64_t{width} * height * 4;
  if (width == 0 || height == 0 || rgba.size() != expected) return {};
  QImage view(rgba.data(), static_cast<int>(width), static_cast<int>(height),
              static_cast<qsizetype>(width) * 4, QImage::Format_RGBA8888);
  return view.copy();  // the view borrows the bytes; the copy owns its pixels
}

// The icon is scaled to fill the whole canvas, and the badge is drawn at offset 12,12. A null
// input is skipped, so two null images give a fully transparent canvas.
QImage overlay_badge(const QImage& window_icon, const QImage& badge) {
  QImage canvas(kOverlayCanvas, kOverlayCanvas, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(Qt::transparent);
  QPainter painter(&canvas);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  if (!window_icon.isNull()) painter.drawImage(QRect(0, 0, kOverlayCanvas, kOverlayCanvas), window_icon);
  if (!badge.isNull()) {
    const int corner = kOverlayCanvas - kOverlayBadge;
    painter.drawImage(QRect(corner, corner, kOverlayBadge, kOverlayBadge), badge);
  }
  painter.end();
  return canvas;
}

}  // namespace brenvo::shell::qt
