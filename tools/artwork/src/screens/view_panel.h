// The body shared by the keyboard screens other than the main one: a walnut
// panel above the keys, a top bar and the keybed.
#pragma once

#include <cairo.h>

namespace mk::art {

void keyboard_screen_body(cairo_t* cr, bool top_bar);

}  // namespace mk::art
