// A drawing surface in layout units, backed by a Cairo image at 2x density.
#pragma once

#include <cairo.h>

#include <string>

namespace mk::art {

// Every picture is rendered at this many pixels per layout unit.
constexpr int kDensity = 2;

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
};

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
