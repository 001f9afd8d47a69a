// A drawing surface in layout units, backed by a Cairo image at 2x density.
#pragma once

#include <cairo.h>

#include <string>

#include "core/layout.h"
#include "platform/types.h"

namespace mk::art {

// Every picture is rendered at this many pixels per layout unit.
constexpr int kDensity = 2;

// Layout rectangles are the app's own.
using Rect = mk::Rect;
namespace layout = mk::layout;

class Canvas {
 public:
  Canvas(int width, int height);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  cairo_t* cr() const { return cr_; }
  int width() const { return width_; }
  int height() const { return height_; }
  Rect bounds() const { return {0, 0, double(width_), double(height_)}; }

  // Writes the image as PNG, creating missing folders. False on failure,
  // with the reason in `error`.
  bool save_png(const std::string& path, std::string& error) const;

 private:
  int width_, height_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

}  // namespace mk::art
