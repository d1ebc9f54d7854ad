// The unread count on the taskbar button of window "main".

#include "badge/badge.h"
#include "commands/commands.h"
#include "commands/icon.h"
#include "shell/command_frame.h"

namespace brenvo::commands {

Result<shell::Icon> rgba_to_icon(std::vector<std::uint8_t> rgba, std::uint32_t width, std::uint32_t height) {
  // Divided rather than multiplied, so that no size can overflow.
  const std::size_t pixels = rgba.size() / 4;
  if (width == 0 || height == 0 || rgba.size() % 4 != 0 || pixels % height != 0 || pixels / height != width) {
    return fail("invalid icon: " + std::to_string(rgba.size()) + " bytes do not make " +
                std::to_string(width) + " x " + std::to_string(height) + " RGBA pixels");
  }
  return shell::Icon{std::move(rgba), width, height};
}

Result<shell::Icon> rgba_to_icon(badge::BadgeImage image) {
  return rgba_to_icon(std::move(image.rgba), image.width, image.height);
}

namespace {

using shell::CommandCall;
using shell::CommandResult;

// Nothing here is reported: the page ignores the answer, and the overlay is only decoration.
CommandResult set_badge_count(CommandCall& call) {
  auto& app = shell::invoke_app_handle(call);
  BRENVO_TRY(const std::int32_t count, shell::take_int_arg(call, "set_badge_count", "count"));

  const auto main_window = app.find_window_by_label("main");
  if (!main_window) return shell::null_body();
  if (count <= 0) {
    // Posted even when no overlay shows: removing one that is not there is harmless.
    (void)app.post_window_request(*main_window, {shell::WindowRequestKind::OverlayIcon, std::nullopt});
    return shell::null_body();
  }
  auto icon = rgba_to_icon(badge::render_badge(count));
  if (icon) {
    (void)app.post_window_request(*main_window, {shell::WindowRequestKind::OverlayIcon, std::move(*icon)});
  }
  return shell::null_body();
}

}  // namespace

void spawn_set_badge_count(CommandCall call) { shell::spawn_command_task(std::move(call), set_badge_count); }

}  // namespace brenvo::commands
