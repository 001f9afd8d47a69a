// Line icons drawn as vector paths, designed on a 24 x 24 grid.
#pragma once

#include <cairo.h>

#include "color.h"

namespace mk::art {

enum class Icon {
  play, pause, stop, record, save, songs, library, online, notation, sheet, training, mic,
  instrument, maqam, rhythm, echo, octave, dual, vibrato, labels, volume_up, volume_down,
  back, forward, home, up1, up10, down1, down10, end, search, update, upload, globe, scale,
  heart, heart_filled, chevron_left, chevron_right, stop_all, share, plus, minus, trash, hand,
  auto_play, top, bottom, note, check, close, speed_up, speed_down, list, sheet_cloud,
  sheet_done, link, shield, tuner, drum,
};
// How many icons there are: keep it one past the enum's last.
inline constexpr int kIconCount = static_cast<int>(Icon::drum) + 1;

// The icon's name as the enum spells it ("heart_filled").
const char* icon_name(Icon icon);

// Draws the icon centred on (cx, cy), `size` layout units tall.
void draw_icon(cairo_t* cr, Icon icon, double cx, double cy, double size, const Rgba& color);

// The quarter-tone-flat sign (a flat with a slash through its stem), `h`
// tall, its stem's foot at (x, y). Filled in the current source.
void half_flat_path(cairo_t* cr, double x, double y, double h);

}  // namespace mk::art
