// Controls shared by several screens: transport buttons, sliders, slots,
// indicator dots, the badge and the back button.
#include "jobs.h"
#include "core/layout.h"
#include "widgets.h"

namespace mk::art {

namespace {

// Hands Jobs one drawing closure per picture, filed under a sprite name and a state number, with
// every closure drawing from (0, 0) in a canvas of the size given beside it. Round buttons share
// one routine that differs only in icon, face, ink and glow; the other controls are drawn in
// place. Positions in the layout rectangles are ignored here and only their sizes count. Closures
// capture by value, so they don't depend on the arguments or loop variables that made them.
void transport(Jobs& j, const char* name, int state, const Rect& r, Icon icon, const Rgba& face,
               const Rgba& ink, bool glow_on) {
  j.sprite(name, state, r.w, r.h, [=](cairo_t* cr) {
    // The radius comes from the width alone, so the rectangle must be at least as high as it is
    // wide. The 5 units left around the face give the glow room, since it reaches exactly to r.w /
    // 2.
    double cx = r.w / 2, cy = r.h / 2, rad = r.w / 2 - 5;
    if (glow_on) glow(cr, cx, cy, rad * 0.6, r.w / 2, face.lighter(0.3).alpha(0.8));
    round_button(cr, cx, cy, rad, face, Look::normal);
    draw_icon(cr, icon, cx + (icon == Icon::play ? 2 : 0), cy, rad * 0.95, ink);
  });
}

}  // namespace

void add_controls(Jobs& j, const Inputs&) {
  using namespace layout::main_screen;
  const Rgba dark = pal::wood.darker(0.2);
  transport(j, "btn_play", 0, kPlay, Icon::play, dark, pal::brasshi, false);
  transport(j, "btn_play", 1, kPlay, Icon::play, pal::emerald, pal::ivory, true);
  transport(j, "btn_stop", 0, kStop, Icon::stop, dark, pal::brasshi, false);
  transport(j, "btn_pause", 0, kPause, Icon::pause, dark, pal::brasshi, false);
  transport(j, "btn_record", 0, kRecord, Icon::record, dark, pal::ruby.darker(0.1), false);
  transport(j, "btn_record", 1, kRecord, Icon::record, pal::ruby, pal::ivory, true);
  // State 2 keeps the red of state 1 but darker and without the glow, so the three record pictures
  // stay distinct.
  transport(j, "btn_record", 2, kRecord, Icon::record, pal::rubylo, pal::rubyhi, false);

  // The maqam switch: a toggle with the word printed in its track.
  for (int s = 0; s < 2; ++s) {
    j.sprite("mkam_switch", s, kMkamSwitch.r.w, kMkamSwitch.r.h, [s](cairo_t* cr) {
      Rect b{4, 6, kMkamSwitch.r.w - 8, kMkamSwitch.r.h - 12};
      soft_shadow(cr, b, b.h / 2, 3, Rgba{0, 0, 0, 0.6}, 0, 2);
      rounded_rect(cr, b, b.h / 2);
      fill_with(cr, brass_pattern(b));
      Rect t = b.inset(2.5);
      rounded_rect(cr, t, t.h / 2);
      fill_with(cr, s ? linear(0, t.y, 0, t.bottom(), {{0, pal::emeraldlo}, {1, pal::emerald}})
                      : linear(0, t.y, 0, t.bottom(), {{0, pal::ebony}, {1, pal::ebony2}}));
      // The knob is 2 units smaller in radius than the track's half height, and its centre sits kr
      // + 2 from the end, so the same gap of 2 shows above, below and beside it.
      double kr = t.h / 2 - 2;
      double kx = s ? t.right() - kr - 2 : t.x + kr + 2;
      // The label takes the part of the track the knob leaves free. Both states keep 6 units to
      // the outer end and 6 to the knob, so changing one offset means changing the width too.
      TextSpec label{"مقام", Rect{s ? t.x + 6 : t.x + 2 * kr + 8, t.y, t.w - 2 * kr - 14, t.h}, 18, true,
                     s ? pal::ivory : pal::muted};
      draw_text(cr, label);
      round_button(cr, kx, t.cy(), kr, s ? pal::ivory2 : pal::wood2, Look::normal);
    });
  }

  // The fader cap of the four sliders.
  j.sprite("slider_handle", 0, kSliderW, kHandleH, [](cairo_t* cr) {
    Rect b{2, 3, kSliderW - 4, kHandleH - 7};
    soft_shadow(cr, b, 5, 3, Rgba{0, 0, 0, 0.7}, 0, 3);
    // The stops at 0.48 and 0.52 lie so close together that the shade turns abruptly at
    // mid-height, which gives the cap a crease where the value line goes.
    rounded_rect(cr, b, 5);
    fill_with(cr, linear(0, b.y, 0, b.bottom(), {{0, hex(0x4a372c)}, {0.48, pal::ebony2}, {0.52, pal::ebony},
                                                  {1, hex(0x2c1f18)}}));
    // Ridges for the finger.
    for (int i = -2; i <= 2; ++i) {
      // The ridges fall 5 and 10 units above and below the centre; the middle one is left out
      // because the brass line covers that place.
      if (i == 0) continue;
      double y = b.cy() + i * 5;
      cairo_move_to(cr, b.x + 5, y);
      cairo_line_to(cr, b.right() - 5, y);
      set_color(cr, Rgba{1, 1, 1, 0.12});
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
    }
    // The value line in brass.
    cairo_rectangle(cr, b.x + 2, b.cy() - 1.5, b.w - 4, 3);
    fill_with(cr, brass_pattern({b.x, b.cy() - 1.5, b.w, 3}));
    stroke_rrect(cr, b, 5, pal::brass.alpha(0.7), 1);
  });

  for (int s = 0; s < 2; ++s) {
    j.sprite("slot", s, 100, 37, [s](cairo_t* cr) { slot(cr, {0, 0, 100, 37}, s == 1); });
    j.sprite("tone_slot", s, 132, 50, [s](cairo_t* cr) { slot(cr, {0, 0, 132, 50}, s == 1); });
    j.sprite("ekaa_slot", s, 132, 50, [s](cairo_t* cr) { slot(cr, {0, 0, 132, 50}, s == 1); });
  }

  // An indicator LED.
  j.sprite("dot", 0, 12, 12, [](cairo_t* cr) {
    glow(cr, 6, 6, 1, 6, pal::emeraldhi.alpha(0.6));
    circle(cr, 6, 6, 3.4);
    fill_with(cr, radial(5, 5, 0.5, 4, {{0, hex(0xe8fff4)}, {0.5, pal::emeraldhi}, {1, pal::emerald}}));
  });

  // The new-songs badge.
  j.sprite("badge", 0, 26, 26, [](cairo_t* cr) {
    // The shadow disc is 0.5 wider and 0.8 lower than the face, so it shows mostly below: it ends
    // at 25.3, the face at 24, inside the 26 high picture.
    circle(cr, 13, 13.8, 11.5);
    set_color(cr, Rgba{0, 0, 0, 0.4});
    cairo_fill(cr);
    circle(cr, 13, 13, 11);
    fill_with(cr, radial(10, 9, 1, 13, {{0, pal::rubyhi}, {0.5, pal::ruby}, {1, pal::rubylo}}));
    circle(cr, 13, 13, 10.4);
    set_color(cr, pal::ivory);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    set_color(cr, pal::ivory);
    star8(cr, 13, 13, 6.2, 3.2);
    cairo_fill(cr);
  });

  // The back button: state 0 English, 1 Arabic.
  for (int s = 0; s < 2; ++s) {
    j.sprite("btn_back", s, 160, 50, [s](cairo_t* cr) {
      // Arabic runs right to left, so its picture takes the opposite arrow.
      wide_button(cr, {0, 0, 160, 50}, s ? Icon::forward : Icon::back, s ? "رجوع" : "Back", Look::normal, 20);
    });
  }
  // Small square buttons used by several screens.
  j.sprite("btn_cancel", 0, 200, 56, [](cairo_t* cr) {
    wide_button(cr, {0, 0, 200, 56}, Icon::close, "إلغاء  Cancel", Look::normal, 19);
  });
}

}  // namespace mk::art
