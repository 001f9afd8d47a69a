// The local song list ("localmusic.png") and its six paging controls; the
// upload screen's song grid uses the same drawing.
#include "grid_screen.h"
#include "jobs.h"
#include "core/layout.h"
#include "widgets.h"

namespace mk::art {

using namespace layout::song_list;

void song_grid(cairo_t* cr, const std::string& heading) {
  backdrop(cr, layout::kScreen, 0.06);
  title(cr, heading, kTitle, 32);
  Rect all{cell(0, 0).x - 8, cell(0, 0).y - 6, 180 * 6 + 16, 78 * 8 + 12};
  tray(cr, all, 14);
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 6; ++c) {
      Rect b = cell(r, c).inset(4, 4);
      rounded_rect(cr, b, 9);
      fill_with(cr, linear(0, b.y, 0, b.bottom(), {{0, pal::wood2.alpha(0.75)}, {1, pal::wood.darker(0.3).alpha(0.8)}}));
      stroke_rrect(cr, b, 9, pal::brass.alpha(0.45), 1);
      // The corner where the app writes the list position.
      rounded_rect(cr, {b.x + 3, b.y + 3, 34, 20}, 0, 0, 6, 0);
      set_color(cr, pal::ebony.alpha(0.45));
      cairo_fill(cr);
    }
  }
  // Page box between the up and down controls.
  glass_window(cr, kPageBox, 10);
  TextSpec cap{"صفحة", {kPageBox.x, kPageBox.y + 6, kPageBox.w, 24}, 16, true, pal::muted};
  draw_text(cr, cap);
  cairo_move_to(cr, kPageBox.x + 14, kPageBox.y + 116);
  cairo_line_to(cr, kPageBox.right() - 14, kPageBox.y + 104);
  set_color(cr, pal::brass.alpha(0.7));
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
}

void add_song_list(Jobs& j, const Inputs&) {
  j.file("localmusic.png", 1280, 720, [](cairo_t* cr) { song_grid(cr, "معزوفاتي"); });
  const Icon icons[6] = {Icon::home, Icon::up10, Icon::up1, Icon::down1, Icon::down10, Icon::end};
  for (int i = 0; i < 6; ++i) {
    const auto& p = kPagers[i];
    for (int s = 0; s < 2; ++s) {
      j.sprite(p.sprite, s, p.r.w, p.r.h, [&p, s, ic = icons[i]](cairo_t* cr) {
        icon_button(cr, {0, 0, p.r.w, p.r.h}, ic, s ? Look::normal : Look::disabled, 26);
      });
    }
  }
}

}  // namespace mk::art
