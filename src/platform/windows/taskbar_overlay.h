#pragma once

// The taskbar overlay of a window's button on Windows: a system icon made from straight-alpha
// RGBA pixels (the badge image), set on or removed from the button through ITaskbarList3.
// Window handles are HWND values carried as integers, so that callers need no system header.
// Call from the thread that owns the window.

#include <cstdint>
#include <span>
#include <string_view>

#include "base/result.h"

namespace brenvo::platform::windows {

// An icon of the system, destroyed with its owner.
class SystemIcon {
 public:
  SystemIcon() = default;
  explicit SystemIcon(void* icon) : icon_(icon) {}
  SystemIcon(SystemIcon&& other) noexcept : icon_(other.icon_) { other.icon_ = nullptr; }
  SystemIcon& operator=(SystemIcon&& other) noexcept;
  SystemIcon(const SystemIcon&) = delete;
  SystemIcon& operator=(const SystemIcon&) = delete;
  ~SystemIcon();
  void* handle() const { return icon_; }  // the HICON

 private:
  void* icon_ = nullptr;
};

// An icon of `width` x `height` pixels, rows top to bottom, R G B A each; fails when the bytes
// do not match the sides or when the system cannot make the icon.
Result<SystemIcon> icon_from_rgba(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                  std::uint32_t height);

// Shows `icon` over the taskbar button of `window` with `description` as its accessible text,
// or removes the overlay when `icon` is null.
Status set_taskbar_overlay(std::uintptr_t window, const SystemIcon* icon, std::string_view description);

}  // namespace brenvo::platform::windows
