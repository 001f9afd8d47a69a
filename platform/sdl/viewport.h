// Where the fixed 1280 x 720 layout sits in the window: scaled to fit the
// renderer's output (real pixels, so high-density displays stay sharp),
// centred, with black bars on the two sides that are too long.
#pragma once

#include <algorithm>

#include "platform/types.h"

namespace mk::sdl {

struct Viewport {
  int output_w = kLayoutWidth, output_h = kLayoutHeight;  // renderer pixels
  int window_w = kLayoutWidth, window_h = kLayoutHeight;  // window points
  float scale = 1;        // output pixels per layout unit
  float offset_x = 0, offset_y = 0;

  static Viewport fit(int output_w, int output_h, int window_w, int window_h) {
    Viewport v;
    v.output_w = std::max(1, output_w);
    v.output_h = std::max(1, output_h);
    v.window_w = std::max(1, window_w);
    v.window_h = std::max(1, window_h);
    v.scale = std::min(static_cast<float>(v.output_w) / kLayoutWidth,
                       static_cast<float>(v.output_h) / kLayoutHeight);
    v.offset_x = (static_cast<float>(v.output_w) - kLayoutWidth * v.scale) / 2;
    v.offset_y = (static_cast<float>(v.output_h) - kLayoutHeight * v.scale) / 2;
    return v;
  }

  // Output pixels per window point (2 on a typical high-density display).
  float pixel_ratio_x() const { return static_cast<float>(output_w) / window_w; }
  float pixel_ratio_y() const { return static_cast<float>(output_h) / window_h; }

  // A window point (mouse events) in layout units.
  void point_to_layout(float px, float py, float& lx, float& ly) const {
    lx = (px * pixel_ratio_x() - offset_x) / scale;
    ly = (py * pixel_ratio_y() - offset_y) / scale;
  }
  // A position given as a fraction of the window (finger events).
  void fraction_to_layout(float fx, float fy, float& lx, float& ly) const {
    lx = (fx * output_w - offset_x) / scale;
    ly = (fy * output_h - offset_y) / scale;
  }
  // The layout's rectangle in output pixels.
  Rect layout_pixels() const {
    return {offset_x, offset_y, kLayoutWidth * scale, kLayoutHeight * scale};
  }
};

}  // namespace mk::sdl
