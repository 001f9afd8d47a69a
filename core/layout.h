// Where the controls stand on the 1280 x 720 layout, where the behaviour does
// not fix it. One place, so that the artwork and the touch areas agree.
#pragma once

#include "platform/types.h"

namespace mk::layout {

// Intro screen.
inline constexpr Rect intro_enter{490, 470, 300, 110};
inline constexpr Rect intro_link_maker{40, 620, 220, 64};
inline constexpr Rect intro_link_privacy{1020, 620, 220, 64};
inline constexpr Rect intro_lang{1160, 24, 96, 56};
inline constexpr float promo_x[2] = {60, 1124};
inline constexpr float promo_y = 40;
inline constexpr float promo_size = 96;
// Centred logo animation.
inline constexpr float logo_width = 640, logo_height = 360;

// Main screen status display.
inline constexpr Rect status_title{436, 118, 394, 30};
inline constexpr Rect status_instrument{640, 156, 168, 26};
inline constexpr Rect status_rhythm{640, 190, 168, 26};
inline constexpr Rect status_maqam{436, 156, 170, 26};
inline constexpr Rect status_sec{436, 190, 82, 26};
inline constexpr Rect status_keys{522, 190, 84, 26};

// Main screen buttons.
inline constexpr Rect main_goto_tone{1180, 110, 90, 60};

// Generic navigation.
inline constexpr Rect back_main{20, 20, 120, 64};
inline constexpr Rect back{20, 20, 120, 64};

}  // namespace mk::layout
