// The window icon comes at every installed size, and the badge is drawn over each of them.

#include "shell/qt/window/icons.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPixmap>

#include "context/window_icon.h"
#include "qt_test_app.h"

namespace brenvo::shell::qt {
namespace {

QList<QSize> installed_sizes() {
  QList<QSize> sizes;
  for (const std::size_t size : context::kWindowIconSizes) sizes.append(QSize(int(size), int(size)));
  return sizes;
}

QImage at_size(const QIcon& icon, int side) {
  return icon.pixmap(QSize(side, side), 1.0).toImage().convertToFormat(QImage::Format_RGBA8888);
}

TEST(WindowIcon, ComesAtEveryInstalledSizeAndIsTheDesignAtEach) {
  ensure_qt_application<QApplication>();
  const QIcon icon = program_window_icon();
  EXPECT_EQ(icon.availableSizes(), installed_sizes());
  for (const std::size_t size : context::kWindowIconSizes) {
    const QImage image = at_size(icon, int(size));
    ASSERT_EQ(image.size(), QSize(int(size), int(size)));
    // Drawn at this size, not scaled from another: every alpha value is the design's, and so is
    // every opaque colour (a pixmap keeps colours premultiplied, which rounds the others).
    const std::vector<std::uint8_t> design = context::draw_window_icon(size);
    const std::uint8_t* pixels = image.constBits();
    std::size_t differing = 0;
    for (std::size_t at = 0; at < design.size(); at += 4) {
      const bool opaque = design[at + 3] == 255;
      differing += pixels[at + 3] != design[at + 3] ||
                   (opaque && !std::equal(pixels + at, pixels + at + 3, design.begin() + at));
    }
    EXPECT_EQ(differing, 0u) << size << " px";
  }
}

TEST(WindowIcon, TheBadgeIsDrawnOverTheLowerRightCornerOfEverySize) {
  ensure_qt_application<QApplication>();
  QImage badge(8, 8, QImage::Format_RGBA8888);
  badge.fill(QColor(255, 0, 0));
  const QIcon icon = program_window_icon();
  const QIcon badged = overlay_badge(icon, badge);
  EXPECT_EQ(badged.availableSizes(), installed_sizes());
  for (const int side : {16, 32, 512}) {
    const QImage plain = at_size(icon, side);
    const QImage over = at_size(badged, side);
    EXPECT_EQ(over.pixelColor(side - 2, side - 2), QColor(255, 0, 0)) << side;
    EXPECT_EQ(over.pixelColor(side * 14 / 32, side * 14 / 32), QColor(255, 0, 0)) << side;
    // Above and left of the badge the icon is as it was.
    EXPECT_EQ(over.pixelColor(side / 2, side / 4), plain.pixelColor(side / 2, side / 4)) << side;
    EXPECT_EQ(over.pixelColor(side / 4, side - 2), plain.pixelColor(side / 4, side - 2)) << side;
  }
}

}  // namespace
}  // namespace brenvo::shell::qt
