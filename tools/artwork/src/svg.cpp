/*
 * Loads an SVG file with librsvg and renders it into a rectangle of a cairo context; a failure
 * becomes a line on stderr and a false return.
 */
#include "svg.h"

#include <librsvg/rsvg.h>

#include <cstdio>

namespace mk::art {

bool draw_svg(cairo_t* cr, const std::string& path, const Rect& r) {
  GError* err = nullptr;
  RsvgHandle* h = rsvg_handle_new_from_file(path.c_str(), &err);
  if (!h) {
    std::fprintf(stderr, "artwork: %s: %s\n", path.c_str(), err ? err->message : "cannot read");
    if (err) g_error_free(err);
    return false;
  }
  RsvgRectangle vp{r.x, r.y, r.w, r.h};
  bool ok = rsvg_handle_render_document(h, cr, &vp, &err);
  if (!ok) {
    std::fprintf(stderr, "artwork: %s: %s\n", path.c_str(), err ? err->message : "cannot draw");
    if (err) g_error_free(err);
  }
  // Reached whether or not drawing worked.
  g_object_unref(h);
  return ok;
}

}  // namespace mk::art
