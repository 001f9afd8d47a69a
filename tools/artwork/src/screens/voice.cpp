// The voice recorder and its list of takes.
#include <string>

#include "jobs.h"
#include "core/layout.h"
#include "view_panel.h"
#include "widgets.h"

namespace mk::art {

namespace {

using namespace layout::voice;

// The layers go on from back to front: the shared body first, then the glass, the tray and the
// faint microphone over it. Drawn later, the body would cover them.
void recorder_bg(cairo_t* cr) {
  keyboard_screen_body(cr, true);
  glass_window(cr, kLyrics, 12);
  // The middle line of the three is the one being sung.
  Rect mid{kLyrics.x + 12, kLyrics.y + 62, kLyrics.w - 24, 56};
  // Inset 12 on the left and right (hence w - 24), the band covers y 62 to 118 of the glass
  // window.
  rounded_rect(cr, mid, 8);
  set_color(cr, pal::brass.alpha(0.12));
  cairo_fill(cr);
  tray(cr, {500, 292, 430, 90}, 20);
  draw_icon(cr, Icon::mic, 80, 200, 60, pal::brass.alpha(0.25));
}

void takes_bg(cairo_t* cr) {
  backdrop(cr, layout::kScreen, 0.06);
  title(cr, "تسجيلاتي", {200, 8, 880, 64}, 32);
  for (int n = 0; n < 16; ++n) {
    // The inset of 3 and the radius of 12 below match those of take_hi, so the highlight lands
    // exactly on this frame. Change them together.
    Rect b = take(n).inset(3);
    rounded_rect(cr, b, 12);
    fill_with(cr, linear(0, b.y, 0, b.bottom(), {{0, pal::wood2.alpha(0.8)}, {1, pal::wood.darker(0.3).alpha(0.85)}}));
    stroke_rrect(cr, b, 12, pal::brass.alpha(0.5), 1.2);
    draw_icon(cr, Icon::mic, b.right() - 22, b.y + 22, 18, pal::brass.alpha(0.5));
  }
}

}  // namespace

// The index s is the sprite's state: 0 is idle; 1 is active (lit with a glow) for record and play,
// and pressed for the text arrows.
void add_voice(Jobs& j, const Inputs&) {
  j.sprite("record_bg", 0, 1280, 720, recorder_bg);
  j.sprite("mysongs_bg", 0, 1280, 720, takes_bg);
  const Rgba dark = pal::wood.darker(0.2);
  for (int s = 0; s < 2; ++s) {
    j.sprite("rec_record", s, kRecord.w, kRecord.h, [s, dark](cairo_t* cr) {
      // c serves as both x and y, so the button is centred only while kRecord is square. The 5
      // units kept off the radius leave room for the shadow.
      double c = kRecord.w / 2, r = c - 5;
      if (s) glow(cr, c, c, r * 0.6, c, pal::ruby.alpha(0.7));
      round_button(cr, c, c, r, s ? pal::ruby : dark, Look::normal);
      draw_icon(cr, Icon::mic, c, c, r, s ? pal::ivory : pal::ruby.lighter(0.2));
    });
    j.sprite("rec_play", s, kPlay.w, kPlay.h, [s, dark](cairo_t* cr) {
      double c = kPlay.w / 2, r = c - 5;
      if (s) glow(cr, c, c, r * 0.6, c, pal::emerald.alpha(0.7));
      round_button(cr, c, c, r, s ? pal::emerald : dark, Look::normal);
      // A play triangle looks off-centre when its box is centred, so it sits 2 units to the right.
      draw_icon(cr, Icon::play, c + 2, c, r * 0.95, s ? pal::ivory : pal::brasshi);
    });
    j.sprite("rec_text_up", s, kTextUp.w, kTextUp.h, [s](cairo_t* cr) {
      icon_button(cr, {0, 0, kTextUp.w, kTextUp.h}, Icon::up1, s ? Look::pressed : Look::normal, 26);
    });
    j.sprite("rec_text_down", s, kTextDown.w, kTextDown.h, [s](cairo_t* cr) {
      icon_button(cr, {0, 0, kTextDown.w, kTextDown.h}, Icon::down1, s ? Look::pressed : Look::normal, 26);
    });
    // A take slot's highlight while it plays.
  }
  j.sprite("btn_rec_save", 0, kSave.w, kSave.h,
           [](cairo_t* cr) { wide_button(cr, {0, 0, kSave.w, kSave.h}, Icon::save, "حفظ", Look::normal, 20); });
  j.sprite("btn_goto_mysongs", 0, kMySongs.w, kMySongs.h, [](cairo_t* cr) {
    wide_button(cr, {0, 0, kMySongs.w, kMySongs.h}, Icon::list, "تسجيلاتي", Look::normal, 19);
  });
  // One sprite serves each slot, so all takes must have the size of take(0). The fill is
  // translucent to let the slot's picture show through.
  j.sprite("take_hi", 0, take(0).w, take(0).h, [](cairo_t* cr) {
    Rect b = Rect{0, 0, take(0).w, take(0).h}.inset(3);
    rounded_rect(cr, b, 12);
    set_color(cr, pal::emerald.alpha(0.35));
    cairo_fill(cr);
    stroke_rrect(cr, b, 12, pal::emeraldhi, 2.4);
  });
  j.sprite("btn_takes_stop", 0, kTakesStop.w, kTakesStop.h, [](cairo_t* cr) {
    wide_button(cr, {0, 0, kTakesStop.w, kTakesStop.h}, Icon::stop, "إيقاف", Look::normal, 20);
  });
  j.sprite("btn_delete", 0, kTakesDelete.w, kTakesDelete.h, [](cairo_t* cr) {
    wide_button(cr, {0, 0, kTakesDelete.w, kTakesDelete.h}, Icon::trash, "حذف", Look::normal, 20);
  });
}

}  // namespace mk::art
