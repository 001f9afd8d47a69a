// The app's emblem: an eight-pointed brass star holding a small keyboard
// with a quarter-tone mark. `t` (0..1) builds it up for the logo animation.
#pragma once

#include <cairo.h>

namespace mk::art {

void emblem(cairo_t* cr, double cx, double cy, double r, double t = 1);

}  // namespace mk::art
