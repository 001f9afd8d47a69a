// The staff notation view, its note symbols and buttons, and the sheet view.
#include "icons.h"
#include "jobs.h"
#include "core/layout.h"
#include "view_panel.h"
#include "widgets.h"

namespace mk::art {

// Paints the wooden body shared by the keyboard views, then builds the staff view, the sheet view
// and their sprites on top of it. The body has external linkage because the training view calls it
// too. Callers must run it first, since it fills the whole screen, and they pass false for top_bar
// when they want no standard 60 px bar. Note symbols are drawn separately, one sprite per state,
// around a fixed head position.
void keyboard_screen_body(cairo_t* cr, bool top_bar) {
  ebony_fill(cr, layout::kScreen);
  wood_panel(cr, {0, 0, 1280, layout::kKeyTop}, 0, 11);
  arabesque(cr, {0, 60, 1280, layout::kKeyTop - 60}, 72, pal::brass.alpha(0.04));
  if (top_bar) {
    cairo_rectangle(cr, 0, 0, 1280, 60);
    fill_with(cr, linear(0, 0, 0, 60, {{0, pal::ebony2}, {1, pal::ebony}}));
    cairo_rectangle(cr, 0, 59, 1280, 2);
    fill_with(cr, brass_pattern({0, 59, 1280, 2}));
  }
  Rect rail = layout::main_screen::kProgress.inset(0, 3);
  rounded_rect(cr, rail, 2);
  set_color(cr, Rgba{0, 0, 0, 0.3});
  cairo_fill(cr);
  cairo_rectangle(cr, 0, layout::kKeyTop - 4, 1280, 4);
  fill_with(cr, linear(0, layout::kKeyTop - 4, 0, layout::kKeyTop, {{0, pal::brasslo}, {1, pal::felt.darker(0.3)}}));
}

namespace {

using namespace layout::notation;

void staff(cairo_t* cr) {
  keyboard_screen_body(cr, true);
  Rect paper{20, 150, 1240, 220};
  soft_shadow(cr, paper, 10, 5, Rgba{0, 0, 0, 0.5}, 0, 3);
  rounded_rect(cr, paper, 10);
  fill_with(cr, linear(0, paper.y, 0, paper.bottom(), {{0, pal::ivory}, {1, pal::ivory2}}));
  set_color(cr, pal::ink.alpha(0.85));
  cairo_set_line_width(cr, 1.4);
  // Positions count note steps, so even numbers fall on lines and odd ones in spaces. The five
  // staff lines are 2, 4, 6, 8 and 10.
  for (int n = 2; n <= 10; n += 2) {
    cairo_move_to(cr, 40, point_y(n));
    cairo_line_to(cr, 1240, point_y(n));
  }
  cairo_stroke(cr);
  // Treble clef.
  draw_text(cr, {"𝄞", {40, point_y(6) - 60, 70, 120}, 96, false, pal::ink, Align::center, VAlign::middle, false, false,
                 false, false, "Noto Music"});
  // The reading line, where symbols fade (or wait, by hand).
  cairo_move_to(cr, kReadingX, 160);
  cairo_line_to(cr, kReadingX, 360);
  set_color(cr, pal::emerald.alpha(0.8));
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  // Ledger-line guides at the entry point for C1, A2 and C3.
  set_color(cr, pal::ink.alpha(0.35));
  cairo_set_line_width(cr, 1.2);
  // These are the even positions just outside the staff: 0 is one line below it, 12 and 14 are the
  // first two above.
  for (int n : {0, 12, 14}) {
    cairo_move_to(cr, kPointX - 20, point_y(n));
    cairo_line_to(cr, kPointX + 20, point_y(n));
  }
  cairo_stroke(cr);
}

// Note symbols: 0 natural, 1 quarter-flat, 2 sharp, 3 lowered sharp; first
// set (stem up) 0..3, second set (stem down) 4..7.
void symbol(cairo_t* cr, int state) {
  // The state packs two choices. State 6, for example, gives kind 2 with the stem down: a sharp
  // from the second set.
  int kind = state % 4;
  bool down = state >= 4;
  double hx = kSmblHeadX, hy = kSmblHeadY;
  // Both lowered kinds are green, so a quarter tone can be told by colour as well as by its sign.
  Rgba ink = kind == 1 || kind == 3 ? pal::emeraldlo : pal::ink;
  set_color(cr, ink);
  cairo_save(cr);
  cairo_translate(cr, hx, hy);
  cairo_rotate(cr, -0.35);
  // The unit circle becomes a tilted oval of 21 by 15 px. Restoring the matrix afterwards matters:
  // otherwise the stem's line width would be stretched and turned as well.
  cairo_scale(cr, 10.5, 7.5);
  circle(cr, 0, 0, 1);
  cairo_restore(cr);
  cairo_fill(cr);
  cairo_set_line_width(cr, 2.4);
  if (down) {
    // A downward stem hangs from the head's left side and an upward one rises from its right. The
    // 9.5 px offset is just inside the 10.5 px half-width, so stem and head join without a gap.
    cairo_move_to(cr, hx - 9.5, hy + 2);
    cairo_line_to(cr, hx - 9.5, hy + 38);
  } else {
    cairo_move_to(cr, hx + 9.5, hy - 2);
    cairo_line_to(cr, hx + 9.5, hy - 38);
  }
  cairo_stroke(cr);
  // Accidentals left of the head.
  if (kind == 2 || kind == 3) {
    draw_text(cr, {"♯", {0, hy - 22, 20, 40}, 30, false, ink, Align::center, VAlign::middle, false, false, false,
                   false, "Noto Music"});
  }
  if (kind == 1) half_flat_path(cr, 8, hy + 8, 26);
  if (kind == 3) {
    // A small down-arrow over the sharp: lowered a quarter tone.
    cairo_move_to(cr, 10, hy - 30);
    // The shaft stops 1 px short of the arrow's tip at hy - 19. Its x of 10 is the centre of the
    // 20 px box holding the sharp.
    cairo_line_to(cr, 10, hy - 20);
    cairo_move_to(cr, 6, hy - 24);
    cairo_line_to(cr, 10, hy - 19);
    cairo_line_to(cr, 14, hy - 24);
    cairo_set_line_width(cr, 1.8);
    cairo_stroke(cr);
  }
}

void sheet_bg(cairo_t* cr) {
  using namespace layout::sheet;
  // The standard bar is left out because this view paints its own, 100 px high, straight
  // afterwards.
  keyboard_screen_body(cr, false);
  cairo_rectangle(cr, 0, 0, 1280, 100);
  fill_with(cr, linear(0, 0, 0, 100, {{0, pal::ebony2}, {1, pal::ebony}}));
  cairo_rectangle(cr, 0, 99, 1280, 2);
  fill_with(cr, brass_pattern({0, 99, 1280, 2}));
  plate(cr, kSpeedUp.inset(-2), Look::normal, 6);
  draw_icon(cr, Icon::plus, kSpeedUp.cx(), kSpeedUp.cy(), 16, pal::brasshi);
  plate(cr, kSpeedDown.inset(-2), Look::normal, 6);
  draw_icon(cr, Icon::minus, kSpeedDown.cx(), kSpeedDown.cy(), 16, pal::brasshi);
  printed(cr, "السرعة", kSpeedLabel, 14);
  // The full name is needed here: the notation and sheet layouts are both in scope and each has a
  // kStop.
  plate(cr, layout::sheet::kStop.inset(-2), Look::normal, 8);
  draw_icon(cr, Icon::stop, layout::sheet::kStop.cx(), layout::sheet::kStop.cy(), 18, pal::brasshi);
  printed(cr, "عرض النوتة", kScreenLabel, 20);
  rounded_rect(cr, kPaper, 0);
  fill_with(cr, linear(0, kPaper.y, 0, kPaper.bottom(), {{0, pal::ivory}, {1, pal::ivory2}}));
}

}  // namespace

void add_notation(Jobs& j, const Inputs&) {
  j.sprite("notat_bg", 0, 1280, 720, staff);
  // The eight states must match the numbering that symbol() unpacks.
  for (int s = 0; s < 8; ++s) j.sprite("smbl", s, kSmblW, kSmblH, [s](cairo_t* cr) { symbol(cr, s); });
  for (int s = 0; s < 2; ++s) {
    j.sprite("btn_play_small", s, kPlay.w, kPlay.h, [s](cairo_t* cr) {
      icon_button(cr, {0, 0, kPlay.w, kPlay.h}, Icon::play, s ? Look::lit : Look::normal, 24);
    });
    j.sprite("btn_auto", s, kAuto.w, kAuto.h, [s](cairo_t* cr) {
      wide_button(cr, {0, 0, kAuto.w, kAuto.h}, Icon::auto_play, "تلقائي", s ? Look::lit : Look::normal, 19);
    });
    j.sprite("btn_manual", s, kManual.w, kManual.h, [s](cairo_t* cr) {
      wide_button(cr, {0, 0, kManual.w, kManual.h}, Icon::hand, "يدوي", s ? Look::lit : Look::normal, 19);
    });
  }
  j.sprite("btn_stop_small", 0, kStop.w, kStop.h,
           [](cairo_t* cr) { icon_button(cr, {0, 0, kStop.w, kStop.h}, Icon::stop, Look::normal, 22); });
  j.sprite("btn_pause_small", 0, kPause.w, kPause.h,
           [](cairo_t* cr) { icon_button(cr, {0, 0, kPause.w, kPause.h}, Icon::pause, Look::normal, 22); });

  using layout::sheet::kShare;
  j.sprite("notat2_bg", 0, 1280, 720, sheet_bg);
  for (int s = 0; s < 2; ++s) {
    // Unqualified kPlay would mean the staff view's button, hence the long name. State 1 is the
    // running state, so it is lit and offers pause.
    j.sprite("notat2_play", s, layout::sheet::kPlay.w, layout::sheet::kPlay.h, [s](cairo_t* cr) {
      Rect b{0, 0, layout::sheet::kPlay.w, layout::sheet::kPlay.h};
      plate(cr, b.inset(-1), s ? Look::lit : Look::normal, 8);
      draw_icon(cr, s ? Icon::pause : Icon::play, b.cx(), b.cy() - 1, 16, s ? pal::ivory : pal::brasshi);
    });
  }
  j.sprite("btn_share", 0, kShare.w, kShare.h, [](cairo_t* cr) {
    wide_button(cr, {0, 0, kShare.w, kShare.h}, Icon::share, "مشاركة", Look::normal, 19);
  });
}

}  // namespace mk::art
