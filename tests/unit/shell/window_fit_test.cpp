/*
 * Tests three geometry helpers for shell windows: fitting a wanted first size and minimum into an
 * available area, moving a saved geometry wholly onto one of the screens, and moving dragged sides
 * by a pointer delta within size limits. Each table entry carries its own expected result, so a
 * case documents the rule it checks.
 */
#include "shell/window_fit.h"

#include <gtest/gtest.h>

namespace brenvo::shell {
namespace {

// 1920×1080 at scale 1, 1.5 and 2, each with a 30-pixel panel at the bottom.
constexpr Area kScale1{0, 0, 1920, 1050};
constexpr Area kScale15{0, 0, 1280, 700};
constexpr Area kScale2{0, 0, 960, 510};

// One fitting case: the area a screen leaves free, the first size and minimum asked for, and what
// fit_size_limits must return for them.
struct LimitsCase {
  const char* name;
  Area available;
  SizeLimits wanted;
  SizeLimits fitted;
};

class SizeLimitsTest : public ::testing::TestWithParam<LimitsCase> {};

TEST_P(SizeLimitsTest, FitsTheAvailableArea) {
  const LimitsCase& c = GetParam();
  // Each dimension is clamped on its own: at 1.5, 1280 fits the 1280 width while 800 is cut to the
  // 700 height; at 2 the minimum's 600 height drops to 510 while its 800 width stays.
  EXPECT_EQ(fit_size_limits(c.wanted.first, c.wanted.minimum, c.available), c.fitted);
}

// The lambda names each instantiated case after its name field, so a failure reports the case by
// name rather than by index.
INSTANTIATE_TEST_SUITE_P(
    Screens, SizeLimitsTest,
    ::testing::Values(LimitsCase{"RoomyScreenKeepsBoth",
                                 kScale1,
                                 {{1280, 800}, Extent{800, 600}},
                                 {{1280, 800}, Extent{800, 600}}},
                      LimitsCase{"ScaleOneAndAHalfBoundsTheFirstSize",
                                 kScale15,
                                 {{1280, 800}, Extent{800, 600}},
                                 {{1280, 700}, Extent{800, 600}}},
                      LimitsCase{"ScaleTwoBoundsTheMinimumToo",
                                 kScale2,
                                 {{1280, 800}, Extent{800, 600}},
                                 {{960, 510}, Extent{800, 510}}},
                      // A first size below the minimum is raised to it, as the window would be anyway.
                      LimitsCase{"FirstSizeRaisedToTheMinimum",
                                 kScale1,
                                 {{400, 300}, Extent{800, 600}},
                                 {{800, 600}, Extent{800, 600}}},
                      LimitsCase{
                          "NoMinimum", kScale2, {{1280, 800}, std::nullopt}, {{960, 510}, std::nullopt}},
                      LimitsCase{"AnEmptyAreaChangesNothing",
                                 Area{},
                                 {{1280, 800}, Extent{800, 600}},
                                 {{1280, 800}, Extent{800, 600}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Two screens side by side: 1920×1050 on the left, 1280×1024 on the right.
const std::vector<Area> kTwoScreens{{0, 0, 1920, 1050}, {1920, 0, 1280, 1024}};

// A saved window geometry and where it must end up on kTwoScreens.
struct PlaceCase {
  const char* name;
  Area saved;
  Area placed;
};

class BringOntoScreensTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(BringOntoScreensTest, LiesWhollyOnOneScreen) {
  const PlaceCase& c = GetParam();
  // Traced: 1500..2500 covers 420 pixels of the left screen and 580 of the right, so it lands at x
  // 1920; a window on no screen is clamped into the first, 1920−1280 = 640 and 1050−800 = 250.
  EXPECT_EQ(bring_onto_screens(c.saved, kTwoScreens), c.placed);
}

INSTANTIATE_TEST_SUITE_P(
    Geometries, BringOntoScreensTest,
    ::testing::Values(
        PlaceCase{"InsideStaysPut", {100, 80, 1280, 800}, {100, 80, 1280, 800}},
        PlaceCase{"OnTheSecondScreenStaysPut", {2000, 100, 1000, 700}, {2000, 100, 1000, 700}},
        PlaceCase{"HangingOffTheBottomMovesUp", {100, 600, 1280, 800}, {100, 250, 1280, 800}},
        PlaceCase{"AboveTheTopMovesDown", {100, -200, 1280, 800}, {100, 0, 1280, 800}},
        // Across both screens it goes to the one it covers most, and is moved wholly onto it.
        PlaceCase{"AcrossTwoScreensGoesToTheLargerShare", {1500, 100, 1000, 700}, {1920, 100, 1000, 700}},
        PlaceCase{"LargerThanTheScreenIsShrunk", {-50, -50, 4000, 3000}, {0, 0, 1920, 1050}},
        // A screen that is gone: the window comes back on the first screen.
        PlaceCase{"OnAScreenThatIsGone", {5000, 2000, 1280, 800}, {640, 250, 1280, 800}}),
    [](const auto& info) { return std::string(info.param.name); });

// The 960×510 screen is narrower and lower than the 800×600 minimum allows vertically: the width
// shrinks to 960, but the height stays at 600 and the window may then hang off the screen.
TEST(BringOntoScreensTest, TheMinimumIsNeverUndercut) {
  const auto placed = bring_onto_screens({0, 0, 1000, 700}, {{0, 0, 960, 510}}, {800, 600});
  EXPECT_EQ(placed, (Area{0, 0, 960, 600}));
}

// An empty list and a list holding only a zero-sized screen both give no placement at all.
TEST(BringOntoScreensTest, NoScreensNoPlace) {
  EXPECT_EQ(bring_onto_screens({0, 0, 100, 100}, {}), std::nullopt);
  EXPECT_EQ(bring_onto_screens({0, 0, 100, 100}, {Area{0, 0, 0, 0}}), std::nullopt);
}

// A negative delta on a left or top side grows the window, because that side moves while the
// opposite one stays.
TEST(ResizedAreaTest, MovedSidesFollowThePointerWithinTheLimits) {
  constexpr Area start{100, 100, 1000, 700};
  constexpr Extent minimum{800, 600};
  constexpr Extent maximum{16777215, 16777215};
  const struct {
    const char* name;
    ResizeSides sides;
    int dx, dy;
    Area expected;
  } cases[] = {
      {"right grows", {.right = true}, 50, 30, {100, 100, 1050, 700}},
      {"bottom shrinks", {.bottom = true}, 10, -40, {100, 100, 1000, 660}},
      {"left keeps the right side", {.left = true}, -60, 0, {40, 100, 1060, 700}},
      {"top keeps the bottom side", {.top = true}, 0, 50, {100, 150, 1000, 650}},
      {"top-left corner", {.left = true, .top = true}, 20, 20, {120, 120, 980, 680}},
      {"bottom-right corner", {.right = true, .bottom = true}, 30, 40, {100, 100, 1030, 740}},
      // Past the minimum the moving side stops; the opposite side never moves.
      {"left stops at the minimum", {.left = true}, 500, 0, {300, 100, 800, 700}},
      {"top stops at the minimum", {.top = true}, 0, 500, {100, 200, 1000, 600}},
  };
  for (const auto& c : cases) {
    // Traced for "left stops at the minimum": 500 to the right would leave 500 of width, so the
    // width stays at 800 and x becomes 1100 − 800 = 300.
    EXPECT_EQ(resized_area(start, c.sides, c.dx, c.dy, minimum, maximum), c.expected) << c.name;
  }
  // The maximum bounds growth the same way: 1000 + 500 is cut to 1200.
  EXPECT_EQ(resized_area(start, {.right = true}, 500, 0, minimum, {1200, 900}), (Area{100, 100, 1200, 700}));
}

}  // namespace
}  // namespace brenvo::shell
