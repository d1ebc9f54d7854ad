/*
 * Reads the window's WM_HINTS property over the X connection and, unless it already asks for the
 * normal initial state, sets the StateHint bit and the normal state and writes all nine fields
 * back. It returns without a change off X11 or when the server gives no reply.
 */
#include "shell/qt/window/x11_map_state.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <QGuiApplication>
#include <QWindow>

namespace brenvo::shell::qt {
namespace {

// WM_HINTS (ICCCM 4.1.2.4): nine 32-bit fields; the third is the initial state, valid when the
// StateHint bit of the first is set.
constexpr std::uint32_t kStateHint = 1u << 1;
constexpr std::uint32_t kNormalState = 1;
constexpr int kHintFields = 9;

}  // namespace

void map_next_time_as_normal(QWindow& window) {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || !x11->connection()) return;
  xcb_connection_t* connection = x11->connection();
  const auto id = static_cast<xcb_window_t>(window.winId());
  const xcb_get_property_cookie_t cookie =
      xcb_get_property(connection, 0, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, kHintFields);
  xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
  if (!reply) return;
  // Zeroed first, so a missing or short property, or one not in 32-bit format, is read as all zero
  // fields; the copy is capped at the array's 36 bytes.
  std::uint32_t hints[kHintFields] = {};
  if (reply->format == 32) {
    const int length = xcb_get_property_value_length(reply);
    std::memcpy(hints, xcb_get_property_value(reply), std::min<std::size_t>(length, sizeof hints));
  }
  std::free(reply);
  // Nothing to write when the hints already ask for a normal map.
  if ((hints[0] & kStateHint) && hints[2] == kNormalState) return;
  hints[0] |= kStateHint;
  hints[2] = kNormalState;
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32,
                      kHintFields, hints);
  // Flushed so the server has the new hints before the show that follows maps the window.
  xcb_flush(connection);
}

}  // namespace brenvo::shell::qt
