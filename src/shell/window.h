#pragma once

// Windows as the program sees them: addressed by label, changed through posted requests.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brenvo::shell {

// A handle to one window. The id tells two windows of the same label apart (a window "oauth"
// closed and made again is a new window).
struct WindowRef {
  std::string label;
  std::uint64_t id = 0;
  friend bool operator==(const WindowRef&, const WindowRef&) = default;
};

// Straight-alpha RGBA pixels, rows top to bottom. The shell's icon type (`rgba_to_icon` makes one).
struct Icon {
  std::vector<std::uint8_t> rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

enum class WindowRequestKind {
  Show,
  Hide,
  Focus,
  Unminimize,
  Maximize,
  Unmaximize,
  Minimize,
  Close,
  OverlayIcon,  // sets the taskbar overlay to `overlay`, or removes it when there is none
};

struct WindowRequest {
  WindowRequestKind kind;
  std::optional<Icon> overlay;  // only for OverlayIcon
};

// The text of a request that could not be delivered because the event loop has ended.
inline constexpr const char* kRequestNotDelivered = "runtime error: failed to send message to the webview";

struct LogicalSize {
  double width = 0;
  double height = 0;
  friend bool operator==(const LogicalSize&, const LogicalSize&) = default;
};

enum class WindowEventKind {
  CloseRequested,
  Resized,
  Moved,
  Destroyed,
  Focused,
  ScaleFactorChanged,
  DragDrop,
  ThemeChanged,
};

struct WindowEvent {
  WindowEventKind kind;
  // Set by a handler of CloseRequested to keep the window open.
  bool close_prevented = false;
  void prevent_close() { close_prevented = true; }
};

}  // namespace brenvo::shell
