/*
 * Opens a Cairo image of kDensity pixels per layout unit, lets drawing code work on its context in
 * layout units, and writes the result as a PNG. Drawing errors stay in the context until saving,
 * which is where they are reported.
 */
#include "canvas.h"

#include <filesystem>
#include <system_error>

namespace mk::art {

Canvas::Canvas(int width, int height)
    : width_(width),
      height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width * kDensity, height * kDensity)),
      cr_(cairo_create(surface_)) {
  // A 100 x 50 canvas has 200 x 100 pixels, and this scale maps layout units onto them.
  cairo_scale(cr_, kDensity, kDensity);
  cairo_set_antialias(cr_, CAIRO_ANTIALIAS_BEST);
}

Canvas::~Canvas() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

bool Canvas::save_png(const std::string& path, std::string& error) const {
  cairo_surface_flush(surface_);
  // Cairo keeps the first error of a context, so one check here covers the whole drawing.
  if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
    error = std::string("drawing failed: ") + cairo_status_to_string(cairo_status(cr_));
    return false;
  }
  std::error_code ec;
  auto parent = std::filesystem::path(path).parent_path();
  // A bare file name has no parent, and there is no folder to make.
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  if (ec) {
    error = "cannot create " + parent.string() + ": " + ec.message();
    return false;
  }
  cairo_status_t st = cairo_surface_write_to_png(surface_, path.c_str());
  if (st != CAIRO_STATUS_SUCCESS) {
    error = "cannot write " + path + ": " + cairo_status_to_string(st);
    return false;
  }
  return true;
}

}  // namespace mk::art
