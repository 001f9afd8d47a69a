// Where the tuning's controls and marks stand on the 1280 x 720 layout. The
// toggles' circles are fixed by their behaviour; the rest is an artwork
// choice kept here so that the pictures and the touch areas agree.
#pragma once

#include <array>

#include "platform/types.h"

namespace mk::tuning_layout {

// Main screen: the maqam button and the maqam switch, right of the toggles.
inline constexpr Rect maqam_button{850, 250, 100, 60};
inline constexpr Rect maqam_switch{960, 250, 90, 60};

// The scale picture's top-left corner: over the upper part of the keyboard,
// from the left edge.
inline constexpr float maqam_picture_x = 0;
inline constexpr float maqam_picture_y = 393;

// Centres of the quarter-tone marks on the keys.
inline constexpr float mark_white_y = 620;
inline constexpr float mark_black_y = 470;

// The twelve toggles: touch circles of radius 20, centres in class order
// C, C#, D, Eb, E, F, F#, G, G#, A, Bb, B.
inline constexpr float toggle_radius = 20;
struct Point {
  float x, y;
};
inline constexpr std::array<Point, 12> toggle_centre{{{459, 299},
                                                      {489, 261},
                                                      {517, 301},
                                                      {550, 263},
                                                      {577, 299},
                                                      {634, 296},
                                                      {658, 259},
                                                      {690, 300},
                                                      {720, 260},
                                                      {750, 300},
                                                      {780, 260},
                                                      {809, 300}}};

// Maqam picker: eight family buttons in two rows (Ajam, Nahawend, Hujaz,
// Kurd; Rast, Baiati, Sekah, Saba), seven root buttons Do..Si in one row,
// and the back button.
constexpr Rect family_button(int i) {
  return {160.0f + 250.0f * static_cast<float>(i % 4), 130.0f + 120.0f * static_cast<float>(i / 4), 210, 90};
}
constexpr Rect root_button(int j) { return {90.0f + 160.0f * static_cast<float>(j), 450, 140, 110}; }
inline constexpr Rect picker_back{20, 20, 120, 64};

}  // namespace mk::tuning_layout
