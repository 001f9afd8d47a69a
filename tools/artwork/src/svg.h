// Drawing SVG sources (the instrument pictures) with librsvg.
#pragma once

#include <cairo.h>

#include <string>

#include "canvas.h"

namespace mk::art {

// Draws the SVG file scaled to fit r, keeping its aspect. False (and draws
// nothing) when the file is missing or invalid.
bool draw_svg(cairo_t* cr, const std::string& path, const Rect& r);

}  // namespace mk::art
