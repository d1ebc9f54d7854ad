/*
 * Checks that RGBA badge pixels become a system icon with unchanged pixels, that pixel buffers of
 * the wrong length are refused, and that an overlay can be set on a real window and cleared again.
 * Each test renders a badge, builds the icon with icon_from_rgba, then either reads the icon's
 * colour bitmap back through GDI or hands it to set_taskbar_overlay.
 */
#include "platform/windows/taskbar_overlay.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "badge/badge.h"

namespace brenvo::platform::windows {
namespace {

// The icon's colour pixels read back from the system, as R G B A, rows top to bottom.
std::vector<std::uint8_t> pixels_of(const SystemIcon& icon, int side) {
  ICONINFO info{};
  if (!::GetIconInfo(static_cast<HICON>(icon.handle()), &info)) return {};
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof format.bmiHeader;
  format.bmiHeader.biWidth = side;
  // A negative height asks GDI for a top-down bitmap, so row 0 of the buffer is the icon's top
  // row, matching the badge's row order.
  format.bmiHeader.biHeight = -side;
  format.bmiHeader.biPlanes = 1;
  // A 32-bit BI_RGB format makes each pixel 4 bytes with alpha kept, so the buffer is side * side
  // * 4 bytes with no row padding.
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  std::vector<std::uint8_t> bgra(static_cast<std::size_t>(side) * side * 4);
  HDC screen = ::GetDC(nullptr);
  // GetDIBits returns the number of rows copied, or 0 on failure; both bitmaps from GetIconInfo
  // belong to the caller and are deleted next.
  const int rows = ::GetDIBits(screen, info.hbmColor, 0, side, bgra.data(), &format, DIB_RGB_COLORS);
  ::ReleaseDC(nullptr, screen);
  ::DeleteObject(info.hbmColor);
  ::DeleteObject(info.hbmMask);
  // A short or failed read gives an empty vector, which never equals a badge's pixels, so the test
  // fails rather than comparing partial data.
  if (rows != side) return {};
  // GDI stores pixels as B G R A; swapping bytes 0 and 2 of each pixel gives R G B A.
  for (std::size_t i = 0; i < bgra.size(); i += 4) std::swap(bgra[i], bgra[i + 2]);
  return bgra;
}

TEST(OverlayIcon, KeepsTheBadgePixelsWithStraightAlpha) {
  for (const int count : {7, 42, 100}) {
    const auto badge = badge::render_badge(count);
    auto icon = icon_from_rgba(badge.rgba, badge.width, badge.height);
    ASSERT_TRUE(icon.ok()) << icon.error();
    // The pixels are read back as a 32-pixel square, so this equality holds only when the rendered
    // badge is 32 by 32.
    EXPECT_EQ(pixels_of(*icon, 32), badge.rgba) << count;
  }
}

TEST(OverlayIcon, RefusesPixelsThatDoNotMatchTheSides) {
  // 32 * 32 * 4 = 4096 bytes; a 32 by 31 icon needs 3968, 5 by 5 needs 100 rather than 99, and 16
  // by 16 needs exactly the 1024 bytes of the last call, so only an exact length is accepted.
  const std::vector<std::uint8_t> pixels(32 * 32 * 4);
  EXPECT_FALSE(icon_from_rgba(pixels, 32, 31).ok());
  EXPECT_FALSE(icon_from_rgba(std::span(pixels).first(99), 5, 5).ok());
  EXPECT_FALSE(icon_from_rgba({}, 0, 0).ok());
  EXPECT_TRUE(icon_from_rgba(std::span(pixels).first(16 * 16 * 4), 16, 16).ok());
}

TEST(OverlayIcon, IsSetOnAWindowAndRemovedAgain) {
  HWND window = ::CreateWindowExW(0, L"STATIC", L"main", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                  nullptr, ::GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  const auto badge = badge::render_badge(3);
  auto icon = icon_from_rgba(badge.rgba, badge.width, badge.height);
  ASSERT_TRUE(icon.ok());
  // The overlay call takes the window as an integer, so the HWND is cast to uintptr_t.
  const auto handle = reinterpret_cast<std::uintptr_t>(window);
  const auto set = set_taskbar_overlay(handle, &*icon, "3 unread");
  EXPECT_TRUE(set.ok()) << set.error();
  // A null icon with empty text removes the overlay set just before.
  const auto cleared = set_taskbar_overlay(handle, nullptr, "");
  EXPECT_TRUE(cleared.ok()) << cleared.error();
  ::DestroyWindow(window);
}

}  // namespace
}  // namespace brenvo::platform::windows
