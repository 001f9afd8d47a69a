// Small value types shared by the platform facilities.
#pragma once

#include <cstdint>
#include <string>

namespace mk {

// Coordinates are those of the fixed 1280 x 720 layout: x to the right, y down.
constexpr int kLayoutWidth = 1280;
constexpr int kLayoutHeight = 720;

struct Rect {
  double x = 0, y = 0, w = 0, h = 0;

  constexpr double right() const { return x + w; }
  constexpr double bottom() const { return y + h; }
  constexpr double cx() const { return x + w / 2; }
  constexpr double cy() const { return y + h / 2; }
  constexpr Rect inset(double d) const { return {x + d, y + d, w - 2 * d, h - 2 * d}; }
  constexpr Rect inset(double dx, double dy) const { return {x + dx, y + dy, w - 2 * dx, h - 2 * dy}; }
  constexpr Rect moved(double dx, double dy) const { return {x + dx, y + dy, w, h}; }
  constexpr bool overlaps(const Rect& o) const {
    return x < o.right() && o.x < right() && y < o.bottom() && o.y < bottom();
  }
  constexpr bool contains(const Rect& o) const {
    return o.x >= x && o.y >= y && o.right() <= right() && o.bottom() <= bottom();
  }
  // The hit test of a touch. A point on the left or top edge is inside; on
  // the right or bottom, not.
  constexpr bool contains(double px, double py) const {
    return px >= x && px < x + w && py >= y && py < y + h;
  }
  // The hit test of a cell of a grid whose cells share their edges: a point
  // on any edge is on no cell.
  constexpr bool contains_inside(double px, double py) const {
    return px > x && px < x + w && py > y && py < y + h;
  }
};

// A touch circle: centre and radius.
struct Circle {
  double x = 0, y = 0, r = 0;
};

struct Color {
  std::uint8_t r = 255, g = 255, b = 255, a = 255;
};

namespace colors {
constexpr Color white{255, 255, 255, 255};
constexpr Color black{0, 0, 0, 255};
constexpr Color red{220, 30, 40, 255};
constexpr Color dark_grey{64, 64, 64, 255};
}  // namespace colors

// A handle to a request, dialog or loaded resource; -1 means none.
using Handle = int;
constexpr Handle kNoHandle = -1;

}  // namespace mk
