/*
 * Pure geometry for windows: sizes bounded by a screen's area, a saved rectangle moved onto the
 * screen it overlaps most, and a rectangle recomputed while sides are dragged. Sums of position
 * and size are taken in 64 bits so they cannot overflow int.
 */
#include "shell/window_fit.h"

#include <algorithm>
#include <cstdint>

namespace brenvo::shell {
namespace {

bool is_empty(const Area& area) { return area.width <= 0 || area.height <= 0; }

std::int64_t overlap(const Area& a, const Area& b) {
  const std::int64_t left = std::max(a.x, b.x);
  const std::int64_t top = std::max(a.y, b.y);
  const std::int64_t right = std::min<std::int64_t>(std::int64_t{a.x} + a.width, std::int64_t{b.x} + b.width);
  const std::int64_t bottom =
      std::min<std::int64_t>(std::int64_t{a.y} + a.height, std::int64_t{b.y} + b.height);
  // Areas that only touch share nothing: one's right edge equal to the other's left gives zero.
  if (right <= left || bottom <= top) return 0;
  return (right - left) * (bottom - top);
}

// Moves one span [start, start + length) into [low, low + room); a span longer than the room
// starts at `low`.
int place_span(int start, int length, int low, int room) {
  const std::int64_t latest = std::int64_t{low} + room - length;
  // Example: low 0, room 1920, length 800, start 1500 give latest 1120, so the span starts at
  // 1120; with length 2000 latest is negative and it starts at 0.
  if (latest <= low) return low;
  return static_cast<int>(std::clamp<std::int64_t>(start, low, latest));
}

}  // namespace

SizeLimits fit_size_limits(Extent first, std::optional<Extent> minimum, const Area& available) {
  if (is_empty(available)) return {first, minimum};
  if (minimum) {
    minimum->width = std::min(minimum->width, available.width);
    minimum->height = std::min(minimum->height, available.height);
  }
  first.width = std::min(first.width, available.width);
  first.height = std::min(first.height, available.height);
  // The minimum is bounded first so raising the first size to it cannot pass the area: available
  // 1366x768, minimum 1400x600, first 1600x900 give minimum 1366x600 and first 1366x768.
  if (minimum) {
    first.width = std::max(first.width, minimum->width);
    first.height = std::max(first.height, minimum->height);
  }
  return {first, minimum};
}

std::optional<Area> bring_onto_screens(const Area& saved, const std::vector<Area>& available,
                                       Extent minimum) {
  const Area* best = nullptr;
  std::int64_t best_overlap = 0;
  for (const Area& area : available) {
    if (is_empty(area)) continue;
    if (!best) best = &area;  // the first usable area, when the window overlaps none
    const std::int64_t shared = overlap(saved, area);
    // Only a strictly larger overlap replaces the choice, so among equal overlaps the earlier area
    // wins.
    if (shared > best_overlap) {
      best = &area;
      best_overlap = shared;
    }
  }
  if (!best) return std::nullopt;
  Area placed = saved;
  // The minimum wins over the area: the window manager would refuse anything smaller anyway.
  placed.width = std::max(std::min(saved.width, best->width), minimum.width);
  placed.height = std::max(std::min(saved.height, best->height), minimum.height);
  placed.x = place_span(saved.x, placed.width, best->x, best->width);
  placed.y = place_span(saved.y, placed.height, best->y, best->height);
  return placed;
}

Area resized_area(const Area& start, ResizeSides sides, int dx, int dy, Extent minimum, Extent maximum) {
  const auto bounded = [](int length, int low, int high) {
    // A maximum below the minimum collapses the range to the minimum instead of handing clamp
    // reversed bounds.
    return std::clamp(length, low, std::max(low, high));
  };
  Area area = start;
  if (sides.right) area.width = bounded(start.width + dx, minimum.width, maximum.width);
  if (sides.bottom) area.height = bounded(start.height + dy, minimum.height, maximum.height);
  if (sides.left) {
    area.width = bounded(start.width - dx, minimum.width, maximum.width);
    // Example: x 100, width 500, dx 50, minimum width 480: width becomes 480, not 450, and x
    // becomes 120.
    area.x = start.x + start.width - area.width;  // the right side stays where it was
  }
  if (sides.top) {
    area.height = bounded(start.height - dy, minimum.height, maximum.height);
    area.y = start.y + start.height - area.height;
  }
  return area;
}

}  // namespace brenvo::shell
