/*
 * Turns straight-alpha RGBA pixels into a system icon and sets it as the overlay on a window's
 * taskbar button. icon_from_rgba builds a 32-bit colour bitmap and a one-bit transparency mask,
 * hands both to CreateIconIndirect, and wraps the result in SystemIcon, which destroys it when the
 * icon is dropped or replaced. BitmapPair frees the two intermediate bitmaps on every return.
 * set_taskbar_overlay only borrows the icon's handle for a single ITaskbarList3 call and sets up
 * COM around it.
 */
#include "platform/windows/taskbar_overlay.h"

#include <objbase.h>
#include <shobjidl.h>

#include <string>
#include <vector>

#include "platform/windows/wide_text.h"
#include "platform/windows/win32_support.h"

namespace brenvo::platform::windows {
namespace {

// Writes the code as eight hex digits, so 0x1 becomes "what (0x00000001)".
std::string hresult_text(const char* what, HRESULT result) {
  char code[16];
  snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
  return std::string(what) + " (" + code + ")";
}

// The DIB section, the mask and the icon made from them, released on every path.
struct BitmapPair {
  HBITMAP color = nullptr;
  HBITMAP mask = nullptr;
  ~BitmapPair() {
    if (color) ::DeleteObject(color);
    if (mask) ::DeleteObject(mask);
  }
};

}  // namespace

// A self-move does nothing. Otherwise the icon held now is destroyed before the other's handle is
// taken over.
SystemIcon& SystemIcon::operator=(SystemIcon&& other) noexcept {
  if (this != &other) {
    if (icon_) ::DestroyIcon(static_cast<HICON>(icon_));
    icon_ = other.icon_;
    other.icon_ = nullptr;
  }
  return *this;
}

SystemIcon::~SystemIcon() {
  if (icon_) ::DestroyIcon(static_cast<HICON>(icon_));
}

Result<SystemIcon> icon_from_rgba(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                  std::uint32_t height) {
  // Each side must be 1–256, and the byte count must be width × height × 4: a 16×16 icon needs
  // exactly 1024 bytes.
  if (width == 0 || height == 0 || width > 256 || height > 256 ||
      rgba.size() != static_cast<std::size_t>(width) * height * 4) {
    return fail("the icon's pixels do not match its size");
  }
  // A 32-bit top-down bitmap with an alpha channel; icons take the alpha straight, as the badge
  // gives it, so the colours are not multiplied by it.
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof header;
  header.bV5Width = static_cast<LONG>(width);
  // A negative height makes the rows run top to bottom, matching the order of rgba.
  header.bV5Height = -static_cast<LONG>(height);
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;

  BitmapPair bitmaps;
  void* bits = nullptr;
  // The screen DC is needed only by CreateDIBSection and is released straight away, whether or not
  // the section was made.
  HDC screen = ::GetDC(nullptr);
  bitmaps.color =
      ::CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
  ::ReleaseDC(nullptr, screen);
  if (!bitmaps.color || !bits) return fail("the system could not make the icon's bitmap");
  auto* out = static_cast<std::uint8_t*>(bits);
  // The bitfield masks put blue in the lowest byte, so each pixel is stored as B G R A: red and
  // blue swap places, green and alpha stay.
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    out[i + 0] = rgba[i + 2];
    out[i + 1] = rgba[i + 1];
    out[i + 2] = rgba[i + 0];
    out[i + 3] = rgba[i + 3];
  }
  ::GdiFlush();

  // The mask marks fully transparent pixels; rows of a one-bit bitmap are padded to 16 bits.
  const std::size_t stride = ((width + 15) / 16) * 2;
  // The mask is a set bit for each fully transparent pixel, most significant bit first. For width
  // 20 the stride is (35 / 16) × 2 = 4 bytes, and pixel x = 9 sets 0x40 in byte 1 of its row.
  std::vector<std::uint8_t> mask(stride * height, 0);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      if (rgba[(static_cast<std::size_t>(y) * width + x) * 4 + 3] == 0)
        mask[y * stride + x / 8] |= 0x80 >> (x % 8);
    }
  }
  bitmaps.mask = ::CreateBitmap(static_cast<int>(width), static_cast<int>(height), 1, 1, mask.data());
  if (!bitmaps.mask) return fail("the system could not make the icon's mask");

  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmColor = bitmaps.color;
  info.hbmMask = bitmaps.mask;
  HICON icon = ::CreateIconIndirect(&info);  // copies both bitmaps
  if (!icon) return fail("the system could not make the icon");
  return SystemIcon(icon);
}

Status set_taskbar_overlay(std::uintptr_t window, const SystemIcon* icon, std::string_view description) {
  const auto text = to_wide(description);
  if (!text) return fail("the overlay description is not valid text");
  // The call fails when the thread already has a different apartment model; the taskbar is still
  // tried in that case, and the uninitialise call below is skipped.
  const HRESULT apartment = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  ITaskbarList3* taskbar = nullptr;
  HRESULT result = ::CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                                      reinterpret_cast<void**>(&taskbar));
  // A default Status means success, and it stays that way unless a step below fails.
  Status status;
  if (FAILED(result)) {
    status = fail(hresult_text("the taskbar is not available", result));
  } else if (FAILED(result = taskbar->HrInit())) {
    status = fail(hresult_text("the taskbar could not be reached", result));
  } else if (FAILED(result = taskbar->SetOverlayIcon(reinterpret_cast<HWND>(window),
                                                     icon ? static_cast<HICON>(icon->handle()) : nullptr,
                                                     text->empty() ? nullptr : text->c_str()))) {
    status = fail(hresult_text("the taskbar refused the overlay icon", result));
  }
  // The interface is released before CoUninitialize, which leaves the apartment it lives in.
  if (taskbar) taskbar->Release();
  if (SUCCEEDED(apartment)) ::CoUninitialize();
  return status;
}

}  // namespace brenvo::platform::windows
