// Where the recorder's and the player's controls stand (1280 x 720 layout).
// The circles are the controls' touch areas; their sprites are drawn centred
// on them.
#pragma once

#include "platform/types.h"

namespace mk::layout {

struct Circle {
  float x = 0, y = 0, r = 0;
};

// Main screen.
inline constexpr Circle main_record{750, 360, 30};
inline constexpr Circle main_play{540, 360, 40};
inline constexpr Circle main_pause{687, 348, 30};
inline constexpr Circle main_stop{604, 348, 50};

// Training screen (its stop control is the one of every other screen).
inline constexpr Circle training_play{69, 72, 40};
inline constexpr Circle training_pause{205, 72, 30};
inline constexpr Circle other_stop{138, 73, 50};

// The progress bar: 1030 bar units from x = 120; t is the position in them.
inline constexpr float bar_x = 120;
inline constexpr float bar_length = 1030;
inline constexpr float bar_height = 10;
inline constexpr float bar_head_radius = 8;

// On the main screen the bar runs under the screen buttons (y 70 to 80), the
// playhead's seconds in the band under it (y 84 to 108), as the artwork
// draws them. Its touch band (y 56 to 99) is clear of the buttons above and
// of the sliders' grab bands below.
inline constexpr float main_bar_y = 70;        // top of the drawn bar
inline constexpr float main_bar_text_y = 96;   // centre of the seconds text
inline constexpr Rect main_seek_area{bar_x, 56, bar_length + 1, 44};

}  // namespace mk::layout
