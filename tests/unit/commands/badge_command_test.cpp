/*
 * Tests the set_badge_count command through run_command against FakeApp. A positive count posts
 * one OverlayIcon request to window "main" carrying render_badge's pixels, whichever window
 * called. A count of zero or less posts a request with no overlay. A missing main window or a
 * stopped loop still answers null. Ill-typed counts fail with a parse error and post nothing.
 * rgba_to_icon must get 4 bytes per pixel and sides that are not zero.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "badge/badge.h"
#include "command_runner.h"
#include "commands/commands.h"
#include "commands/icon.h"

namespace brenvo::commands {
namespace {

using testing::error;
using testing::FakeApp;
using testing::ok;
using testing::run_command;
using K = shell::WindowRequestKind;

shell::Answer set_count(FakeApp& app, nlohmann::json count) {
  nlohmann::json args = nlohmann::json::object();
  // A discarded json leaves the key out, which tests a missing "count".
  if (!count.is_discarded()) args["count"] = std::move(count);
  return run_command(app, spawn_set_badge_count, "set_badge_count", args);
}

TEST(SetBadgeCount, PositiveCountSetsTheRenderedOverlayOnMain) {
  for (const std::int32_t count : {1, 42, 100, INT_MAX}) {
    FakeApp app;
    app.add_window("main");
    const auto oauth = app.add_window("oauth");
    // Called from the sign-in window, the badge still goes to the main window.
    EXPECT_EQ(run_command(app, spawn_set_badge_count, "set_badge_count", {{"count", count}}, oauth),
              ok("null"));
    const auto main = app.window("main");
    ASSERT_EQ(main->requests.size(), 1u);
    EXPECT_EQ(main->requests[0].kind, K::OverlayIcon);
    ASSERT_TRUE(main->overlay.has_value());
    EXPECT_EQ(main->overlay->width, 32u);
    EXPECT_EQ(main->overlay->height, 32u);
    EXPECT_EQ(main->overlay->rgba, badge::render_badge(count).rgba);
    EXPECT_TRUE(app.window("oauth")->requests.empty());
  }
}

TEST(SetBadgeCount, ZeroOrLessRemovesTheOverlay) {
  for (const std::int32_t count : {0, -1, INT_MIN}) {
    FakeApp app;
    app.add_window("main");
    // An overlay is set first so that the clearing request that follows has something to remove.
    EXPECT_EQ(set_count(app, 5), ok("null"));
    EXPECT_EQ(set_count(app, count), ok("null"));
    const auto main = app.window("main");
    ASSERT_EQ(main->requests.size(), 2u);
    EXPECT_EQ(main->requests[1].kind, K::OverlayIcon);
    EXPECT_FALSE(main->requests[1].overlay.has_value());
    EXPECT_FALSE(main->overlay.has_value());
  }
}

TEST(SetBadgeCount, NoMainWindowOrUndeliverableRequestStillAnswersNull) {
  FakeApp app;
  EXPECT_EQ(set_count(app, 3), ok("null"));
  app.add_window("main");
  // With the loop stopped, the request cannot be carried out, yet the answer stays null.
  app.stop_loop();
  EXPECT_EQ(set_count(app, 3), ok("null"));
  EXPECT_EQ(set_count(app, 0), ok("null"));
}

TEST(SetBadgeCount, UnfittingCountLeavesTheOverlayAlone) {
  const std::string prefix = "invalid args `count` for command `set_badge_count`: ";
  // 1.0 fails although it is whole, because only integer JSON is accepted, and 2147483648 is
  // INT_MAX + 1.
  const std::vector<std::pair<nlohmann::json, std::string>> cases = {
      {1.5, "invalid type: floating point `1.5`, expected i32"},
      {1.0, "invalid type: floating point `1.0`, expected i32"},
      {2147483648LL, "invalid value: integer `2147483648`, expected i32"},
      {"5", "invalid type: string \"5\", expected i32"},
      {nlohmann::json::value_t::discarded, "command set_badge_count missing required key count"},
  };
  for (const auto& [count, reason] : cases) {
    FakeApp app;
    app.add_window("main");
    EXPECT_EQ(set_count(app, count), error(prefix + reason));
    // A failed parse posts nothing to the window.
    EXPECT_TRUE(app.window("main")->requests.empty());
  }
}

TEST(RgbaToIcon, PixelBytesMustMatchTheSides) {
  // A 2 × 3 image needs 4 · 2 · 3 = 24 bytes; one byte fewer, a wrong width, or a zero side fails.
  EXPECT_TRUE(rgba_to_icon(std::vector<std::uint8_t>(4 * 2 * 3), 2, 3).ok());
  for (const auto& [size, width, height] : std::vector<std::tuple<std::size_t, std::uint32_t, std::uint32_t>>{
           {4 * 2 * 3 - 1, 2, 3}, {4 * 2 * 3, 3, 3}, {0, 0, 0}, {16, 0, 4}, {16, 4, 0}}) {
    EXPECT_FALSE(rgba_to_icon(std::vector<std::uint8_t>(size), width, height).ok()) << size;
  }
}

}  // namespace
}  // namespace brenvo::commands
