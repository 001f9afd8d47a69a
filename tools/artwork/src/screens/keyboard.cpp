// The keys in their three states, the played-key marker and the
// quarter-tone marks.
#include "jobs.h"
#include "core/layout.h"
#include "widgets.h"

namespace mk::art {

// Draws the key pictures, the round marker and the two quarter-tone marks. The position in the
// states array is the sprite's state number, so its order must stay up, pressed, played.
void add_keyboard(Jobs& j, const Inputs&) {
  using namespace layout;
  const KeyState states[3] = {KeyState::up, KeyState::pressed, KeyState::played};
  for (int s = 0; s < 3; ++s) {
    // The closure copies the state out of the array, which is local to this function.
    j.sprite("key_white", s, kWhiteW, kWhiteH, [st = states[s]](cairo_t* cr) {
      white_key(cr, {0, 0, kWhiteW, kWhiteH}, st);
    });
    j.sprite("key_black", s, kBlackW, kBlackH, [st = states[s]](cairo_t* cr) {
      black_key(cr, {0, 0, kBlackW, kBlackH}, st);
    });
  }
  j.sprite("key_marker", 0, 40, 40, [](cairo_t* cr) {
    // A slightly larger disc set 0.8 lower leaves a thin shadow under the marker's face.
    circle(cr, 20, 20.8, 19.5);
    set_color(cr, Rgba{0, 0, 0, 0.35});
    cairo_fill(cr);
    circle(cr, 20, 20, 19);
    fill_with(cr, radial(15, 13, 2, 24, {{0, pal::rubyhi}, {0.45, pal::ruby}, {1, pal::rubylo}}));
    circle(cr, 20, 20, 18.2);
    set_color(cr, pal::brasshi.alpha(0.8));
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);
  });
  j.sprite("qt_mark_white", 0, 32, 32, [](cairo_t* cr) { qt_mark(cr, 16, 16, 14, false); });
  j.sprite("qt_mark_black", 0, 32, 32, [](cairo_t* cr) { qt_mark(cr, 16, 16, 14, true); });
}

}  // namespace mk::art
