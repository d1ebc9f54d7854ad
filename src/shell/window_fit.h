#pragma once

// Fitting windows to screens: the first and minimum sizes of a new window bounded by the
// available area of its screen, and a restored geometry brought back onto one of the screens.
// All values are logical pixels (device pixels divided by the scale factor), so the same rules
// hold at every scale factor. Pure functions; any thread.

#include <optional>
#include <vector>

namespace brenvo::shell {

struct Extent {
  int width = 0;
  int height = 0;
  friend bool operator==(const Extent&, const Extent&) = default;
};

struct Area {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const Area&, const Area&) = default;
};

struct SizeLimits {
  Extent first;
  std::optional<Extent> minimum;
  friend bool operator==(const SizeLimits&, const SizeLimits&) = default;
};

// Each dimension of the minimum is bounded by the available area; the first size is then bounded
// by the available area too and raised to the (bounded) minimum. An empty area (a screen that
// reports nothing) leaves the sizes as they are.
SizeLimits fit_size_limits(Extent first, std::optional<Extent> minimum, const Area& available);

// The geometry `saved` placed on the screen area it overlaps most (the first area when it
// overlaps none), made no larger than that area and moved just far enough to lie wholly inside
// it. `minimum` is never undercut. Nothing when there are no non-empty areas.
std::optional<Area> bring_onto_screens(const Area& saved, const std::vector<Area>& available,
                                       Extent minimum = {});

// The sides of a window that one resize handle moves (two at a corner).
struct ResizeSides {
  bool left = false;
  bool top = false;
  bool right = false;
  bool bottom = false;
};

// The geometry after the pointer has moved by (dx, dy) since a resize from `start` began: the
// moved sides follow the pointer, the others stay, and the size stays within `minimum` and
// `maximum` by holding back the moving side.
Area resized_area(const Area& start, ResizeSides sides, int dx, int dy, Extent minimum, Extent maximum);

}  // namespace brenvo::shell
