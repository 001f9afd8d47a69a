// The paged song grid shared by the song list and the upload screen.
#pragma once

#include <cairo.h>

#include <string>

namespace mk::art {

void song_grid(cairo_t* cr, const std::string& heading);

}  // namespace mk::art
