// Where the tuning's controls and marks stand on the 1280 x 720 layout. The
// toggles' circles are fixed by their behaviour; the rest follows the
// artwork (tools/artwork/src/layout.h), so that pictures and touch areas agree.
#pragma once

#include <array>

#include "platform/types.h"

namespace mk::tuning_layout {

// Main screen: the maqam button and the maqam switch, right of the toggles.
inline constexpr Rect maqam_button{852, 274, 180, 50};
inline constexpr Rect maqam_switch{1040, 274, 116, 50};

// The scale picture's top-left corner: over the upper part of the keyboard,
// from the left edge.
inline constexpr float maqam_picture_x = 0;
inline constexpr float maqam_picture_y = 393;

// Centres of the quarter-tone marks on the keys: white key k (0..14), black
// key 15 + j.
inline constexpr float mark_white_y = 604;
inline constexpr float mark_black_y = 466;
inline constexpr float kMarkBlackLeft[10] = {40, 145, 295, 390, 485, 635, 740, 890, 985, 1080};
constexpr float mark_x(int key) {
  return key >= 15 ? kMarkBlackLeft[key - 15] + 37.5f : 45.5f + 85.0f * static_cast<float>(key);
}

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

// Maqam picker: eight family buttons in two rows of four read from the right
// (Ajam, Nahawend, Hujaz, Kurd; Rast, Baiati, Sekah, Saba), seven root
// buttons Do..Si in one row read from the right, and the back button.
constexpr Rect family_button(int i) {
  return {930.0f - 280.0f * static_cast<float>(i % 4), 96.0f + 118.0f * static_cast<float>(i / 4), 260, 104};
}
constexpr Rect root_button(int j) { return {1035.0f - 155.0f * static_cast<float>(j), 502, 140, 90}; }
inline constexpr Rect picker_back{40, 632, 160, 50};

}  // namespace mk::tuning_layout
