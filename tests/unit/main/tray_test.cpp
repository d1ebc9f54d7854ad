// The tray icon: its menu, its image and what clicks on it do.

#include <gtest/gtest.h>

#include "fake_shell.h"
#include "main/png_image.h"
#include "main/tray.h"

namespace brenvo {
namespace {

using shell::MouseButton;
using shell::MouseButtonState;
using shell::TrayIconEvent;
using shell::WindowRequestKind;

// Reduces a window's recorded requests to their kinds, in the order they were posted, so that
// whole sequences can be compared.
std::vector<WindowRequestKind> kinds(const testing::FakeWindow& window) {
  std::vector<WindowRequestKind> out;
  for (const auto& request : window.requests) out.push_back(request.kind);
  return out;
}

TEST(BuildTray, MenuImageTooltipAndHandlers) {
  testing::FakeApp app;
  // build_tray is called directly on an app with no tray. The tray it makes is read back through
  // app.tray().
  ASSERT_TRUE(build_tray(app).ok());
  const auto tray = app.tray();
  ASSERT_TRUE(tray);
  ASSERT_EQ(tray->menu.size(), 2u);
  EXPECT_EQ(tray->menu[0].id, "open");
  EXPECT_EQ(tray->menu[0].label, "Open Brenvo");
  EXPECT_EQ(tray->menu[1].id, "quit");
  EXPECT_EQ(tray->menu[1].label, "Quit");
  EXPECT_EQ(tray->tooltip, "Brenvo");
  // With show_menu_on_left_click off, a left click goes to on_icon_event. The OnTrayIconEvent
  // cases show that handler bringing up the main window.
  EXPECT_FALSE(tray->show_menu_on_left_click);
  EXPECT_TRUE(tray->on_menu_event);
  EXPECT_TRUE(tray->on_icon_event);

  EXPECT_EQ(tray->icon_width, 32u);
  EXPECT_EQ(tray->icon_height, 32u);
  // A 32 by 32 image at four RGBA bytes per pixel is 4096 bytes.
  ASSERT_EQ(tray->icon_rgba.size(), 32u * 32u * 4u);
  // Transparent corners, an opaque copper centre (red above green above blue).
  EXPECT_EQ(tray->icon_rgba[3], 0);
  // Pixel (16, 16) starts at (16 × 32 + 16) × 4 = 2112. Offsets +0 to +3 are its red, green, blue
  // and alpha.
  const std::size_t centre = (16 * 32 + 16) * 4;
  EXPECT_EQ(tray->icon_rgba[centre + 3], 255);
  EXPECT_GT(tray->icon_rgba[centre], tray->icon_rgba[centre + 1]);
  EXPECT_GT(tray->icon_rgba[centre + 1], tray->icon_rgba[centre + 2]);
}

TEST(BuildTray, TheTrayShellsFailureIsReturned) {
  testing::FakeApp app;
  // fail_tray makes tray creation fail. build_tray passes the shell's text on unchanged in its
  // Status.
  app.fail_tray("no notification area");
  const Status built = build_tray(app);
  ASSERT_FALSE(built.ok());
  EXPECT_EQ(built.error(), "no notification area");
}

TEST(DecodePng, BrokenBytesFailWithATextAndDecodeNothing) {
  // The four bytes that open a PNG signature, followed by a few stray bytes, so decoding has to
  // fail.
  const std::vector<std::uint8_t> garbage = {0x89, 'P', 'N', 'G', 1, 2, 3};
  const auto decoded = decode_png_rgba(garbage);
  ASSERT_FALSE(decoded.ok());
  EXPECT_TRUE(decoded.error().starts_with("the tray image could not be decoded: ")) << decoded.error();
}

// shows is whether the main window should end up both visible and focused.
struct IconCase {
  const char* name;
  TrayIconEvent event;
  bool shows;
};

TEST(OnTrayIconEvent, OnlyALeftButtonReleaseShowsMain) {
  // Only a Click with the left button in the Up state shows the main window. A left double click
  // and the hover events do nothing.
  const std::vector<IconCase> cases = {
      {"left up", {TrayIconEvent::Kind::Click, MouseButton::Left, MouseButtonState::Up}, true},
      {"left down", {TrayIconEvent::Kind::Click, MouseButton::Left, MouseButtonState::Down}, false},
      {"right up", {TrayIconEvent::Kind::Click, MouseButton::Right, MouseButtonState::Up}, false},
      {"middle up", {TrayIconEvent::Kind::Click, MouseButton::Middle, MouseButtonState::Up}, false},
      {"double click", {TrayIconEvent::Kind::DoubleClick, MouseButton::Left, MouseButtonState::Up}, false},
      {"enter", {TrayIconEvent::Kind::Enter}, false},
      {"move", {TrayIconEvent::Kind::Move}, false},
      {"leave", {TrayIconEvent::Kind::Leave}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FakeApp app;
    const auto main = app.add_window("main");
    // Main is hidden first, so a visible window afterwards can only come from the event.
    app.on_loop([&] { (void)app.post_window_request(main, {WindowRequestKind::Hide, std::nullopt}); });
    app.on_loop([&] { on_tray_icon_event(app, c.event); });
    const auto window = app.window("main");
    EXPECT_EQ(window->visible, c.shows);
    EXPECT_EQ(window->focused, c.shows);
    if (c.shows) {
      // Shown and focused, never unminimized.
      EXPECT_EQ(kinds(*window),
                (std::vector<WindowRequestKind>{WindowRequestKind::Hide, WindowRequestKind::Show,
                                                WindowRequestKind::Focus}));
    }
    // No icon event, whatever its kind, sets an exit code.
    EXPECT_FALSE(app.exit_code());
  }
}

TEST(OnTrayMenuEvent, OpenFocusesQuitExitsWithZeroOthersNothing) {
  testing::FakeApp app;
  const auto main = app.add_window("main");
  // "open" posts Show then Focus, with no unminimize in between.
  app.on_loop([&] { on_tray_menu_event(app, "open"); });
  EXPECT_EQ(kinds(*app.window("main")),
            (std::vector<WindowRequestKind>{WindowRequestKind::Show, WindowRequestKind::Focus}));
  EXPECT_TRUE(app.window("main")->focused);

  // Ids match exactly. "Open" and "" post nothing, so the request count stays at the two posted by
  // "open".
  app.on_loop([&] { on_tray_menu_event(app, "Open"); });
  app.on_loop([&] { on_tray_menu_event(app, ""); });
  EXPECT_EQ(app.window("main")->requests.size(), 2u);
  EXPECT_FALSE(app.exit_code());

  app.on_loop([&] { (void)app.post_window_request(main, {WindowRequestKind::Hide, std::nullopt}); });
  // "quit" sets the app's exit code to 0, whether or not the window is hidden.
  app.on_loop([&] { on_tray_menu_event(app, "quit"); });
  EXPECT_EQ(app.exit_code(), 0);
}

// With no window labelled main, both show_main_window and the open item return without effect and
// without ending the app.
TEST(ShowMainWindow, DoesNothingWithoutMain) {
  testing::FakeApp app;
  app.on_loop([&] {
    show_main_window(app);
    on_tray_menu_event(app, "open");
  });
  EXPECT_FALSE(app.exit_code());
}

}  // namespace
}  // namespace brenvo
