/*
 * Converts straight-alpha RGBA byte buffers into QImages that own their pixels, draws the
 * program's window icon once at each listed size and shares those images with every window, and
 * paints a badge over an icon's lower right corner. Whichever of start_drawing_program_window_icon
 * and program_window_icon runs first decides where the drawing happens: the former on an async
 * thread, the latter inline on the caller's thread. Later calls only read the shared future,
 * waiting for the async drawing if it is still running.
 */
#include "shell/qt/window/icons.h"

#include <QPainter>
#include <QPixmap>

#include <future>
#include <mutex>

#include "context/window_icon.h"

namespace brenvo::shell::qt {
namespace {

// The badge covers this share of the icon's side, from its lower right corner.
constexpr int kBadgeShare = 20;
// Denominator of the badge share: the badge side is kBadgeShare/kIconShare of the icon side.
constexpr int kIconShare = 32;

QImage badged(const QImage& icon, const QImage& badge) {
  QImage canvas = icon.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const int side = canvas.width();
  // Rounds side*20/32 to the nearest pixel. A 48-pixel icon gives (960+16)/32 = 30, so the badge
  // covers pixels 18 to 47 in both directions.
  const int badge_side = (side * kBadgeShare + kIconShare / 2) / kIconShare;
  QPainter painter(&canvas);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRect(side - badge_side, side - badge_side, badge_side, badge_side), badge);
  painter.end();
  return canvas;
}

}  // namespace

QImage image_from_rgba(const std::vector<std::uint8_t>& rgba, std::uint32_t width, std::uint32_t height) {
  // Computed in 64 bits so that width*height*4 cannot wrap before it is compared with the byte
  // count.
  const std::uint64_t expected = std::uint64_t{width} * height * 4;
  if (width == 0 || height == 0 || rgba.size() != expected) return {};
  QImage view(rgba.data(), static_cast<int>(width), static_cast<int>(height),
              static_cast<qsizetype>(width) * 4, QImage::Format_RGBA8888);
  return view.copy();  // the view borrows the bytes; the copy owns its pixels
}

namespace {

std::vector<QImage> draw_program_window_icon() {
  std::vector<QImage> drawn;
  for (const std::size_t size : context::kWindowIconSizes) {
    const auto side = static_cast<std::uint32_t>(size);
    drawn.push_back(image_from_rgba(context::draw_window_icon(size), side, side));
  }
  return drawn;
}

// Every window shares the same pixels, drawn once.
std::shared_future<std::vector<QImage>>& program_window_icon_images() {
  static std::shared_future<std::vector<QImage>> images;
  return images;
}

std::once_flag g_icon_drawing_started;

}  // namespace

void start_drawing_program_window_icon() {
  std::call_once(g_icon_drawing_started, [] {
    program_window_icon_images() = std::async(std::launch::async, draw_program_window_icon).share();
  });
}

QIcon program_window_icon() {
  // Runs only when no drawing has started yet. The icon is then drawn on this thread and wrapped
  // in an already-ready future, so get() below returns at once; otherwise get() waits for the
  // async result.
  std::call_once(g_icon_drawing_started, [] {
    std::promise<std::vector<QImage>> here;
    here.set_value(draw_program_window_icon());
    program_window_icon_images() = here.get_future().share();
  });
  QIcon icon;
  for (const QImage& image : program_window_icon_images().get()) icon.addPixmap(QPixmap::fromImage(image));
  return icon;
}

QIcon overlay_badge(const QIcon& window_icon, const QImage& badge) {
  QIcon icon;
  for (const QSize& size : window_icon.availableSizes()) {
    // Each size is read at device pixel ratio 1, so the badged pixmap keeps that size's pixel
    // dimensions.
    icon.addPixmap(QPixmap::fromImage(badged(window_icon.pixmap(size, 1.0).toImage(), badge)));
  }
  return icon;
}

}  // namespace brenvo::shell::qt
