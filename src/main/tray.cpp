/*
 * Builds the tray icon from an embedded PNG decoded to RGBA and registers it with a two-item menu
 * and two handlers. The "open" item and a left-button release on the icon both show and focus
 * window "main", while "quit" asks the event loop to exit with code 0. Window requests are posted
 * without waiting for or checking their delivery.
 */
#include "main/tray.h"

#include "context/config.h"
#include "main/png_image.h"
#include "main/window_requests.h"
#include "tray_icon_png.h"

namespace brenvo {
namespace {

// Views the embedded resource's characters as bytes in place, without copying, for the decoder.
std::span<const std::uint8_t> tray_icon_png() {
  const std::string_view bytes = resources::TRAY_ICON_PNG;
  return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

}  // namespace

Status build_tray(shell::AppHandle& app) {
  shell::TraySpec spec;
  spec.menu = {{"open", "Open Brenvo"}, {"quit", "Quit"}};
  BRENVO_TRY(auto icon, decode_png_rgba(tray_icon_png()));
  spec.icon_rgba = std::move(icon.rgba);
  spec.icon_width = icon.width;
  spec.icon_height = icon.height;
  spec.tooltip = context::kProductName;
  // Left clicks go to on_tray_icon_event and do not open the menu.
  spec.show_menu_on_left_click = false;
  spec.on_menu_event = on_tray_menu_event;
  spec.on_icon_event = on_tray_icon_event;
  return app.create_tray(std::move(spec));
}

void on_tray_menu_event(shell::AppHandle& app, const std::string& item_id) {
  if (item_id == "open") {
    show_main_window(app);
  } else if (item_id == "quit") {
    app.request_exit(0);
  }
}

void on_tray_icon_event(shell::AppHandle& app, const shell::TrayIconEvent& event) {
  if (event.kind == shell::TrayIconEvent::Kind::Click && event.button == shell::MouseButton::Left &&
      event.state == shell::MouseButtonState::Up) {
    show_main_window(app);
  }
}

void show_main_window(shell::AppHandle& app) {
  const auto main = app.find_window_by_label(context::kMainWindowLabel);
  if (!main) return;
  post_and_forget(app, *main, shell::WindowRequestKind::Show);
  post_and_forget(app, *main, shell::WindowRequestKind::Focus);
}

}  // namespace brenvo
