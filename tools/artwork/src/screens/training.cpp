// The training view: falling-note lanes above the keyboard, speed buttons.
#include "jobs.h"
#include "core/layout.h"
#include "view_panel.h"
#include "widgets.h"

namespace mk::art {

namespace {

using namespace layout::training;

// Builds the training view: the shared keyboard body, a dark area above the keys with one vertical
// guide per key, and the speed buttons. Lane positions are indexed by key number, the 15 white
// keys first and then the 10 black ones, which is why they restart at 70 in the second group.
constexpr double kLaneX[25] = {22,  120, 220, 265, 365, 465, 565, 615, 715, 815, 865, 965, 1065,
                               1165, 1215, 70, 170, 315, 415, 515, 665, 765, 915, 1015, 1115};

void background(cairo_t* cr) {
  keyboard_screen_body(cr, false);
  Rect lanes{0, kLaneTop, 1280, layout::kKeyTop - kLaneTop};
  cairo_rectangle(cr, lanes.x, lanes.y, lanes.w, lanes.h);
  fill_with(cr, linear(0, lanes.y, 0, lanes.bottom(), {{0, pal::ebony.alpha(0.75)}, {1, pal::ebony.alpha(0.92)}}));
  // A faint guide under each lane (a note bar spans x-8 .. x+18).
  for (int k = 0; k < 25; ++k) {
    // The middle of a bar from x - 8 to x + 18 is x + 5. Lane 0 is thus centred on 27, and its 26
    // px stroke covers 14 to 40, the bar's exact span.
    double x = kLaneX[k] + 5;
    cairo_move_to(cr, x, lanes.y + 4);
    cairo_line_to(cr, x, lanes.bottom());
    set_color(cr, k < 15 ? pal::ivory.alpha(0.07) : pal::brass.alpha(0.08));
    cairo_set_line_width(cr, k < 15 ? 26 : 20);
    cairo_stroke(cr);
  }
  // Painted after the guides, so the green glow lies over their lower ends just above the keys.
  cairo_rectangle(cr, 0, layout::kKeyTop - 8, 1280, 8);
  fill_with(cr, linear(0, layout::kKeyTop - 8, 0, layout::kKeyTop, {{0, pal::emerald.alpha(0)}, {1, pal::emerald.alpha(0.55)}}));
  glass_window(cr, kSpeedText.inset(2), 8);
}

}  // namespace

void add_training(Jobs& j, const Inputs&) {
  j.sprite("training_bg", 0, 1280, 720, background);
  for (int s = 0; s < 2; ++s) {
    j.sprite("btn_speed_up", s, kSpeedUp.w, kSpeedUp.h, [s](cairo_t* cr) {
      icon_button(cr, {0, 0, kSpeedUp.w, kSpeedUp.h}, Icon::speed_up, s ? Look::pressed : Look::normal, 26);
    });
    j.sprite("btn_speed_dn", s, kSpeedDown.w, kSpeedDown.h, [s](cairo_t* cr) {
      icon_button(cr, {0, 0, kSpeedDown.w, kSpeedDown.h}, Icon::speed_down, s ? Look::pressed : Look::normal, 26);
    });
  }
}

}  // namespace mk::art
