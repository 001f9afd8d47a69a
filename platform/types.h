// Small value types shared by the platform facilities.
#pragma once

#include <cstdint>
#include <string>

namespace mk {

// Coordinates are those of the fixed 1280 x 720 layout: x to the right, y down.
constexpr int kLayoutWidth = 1280;
constexpr int kLayoutHeight = 720;

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
  bool contains(float px, float py) const {
    return px >= x && px < x + w && py >= y && py < y + h;
  }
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
