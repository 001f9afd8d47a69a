// The rhythm picker: one page picture per page of 30 rhythms (Arabic), one
// English picture with empty cells, and the picker's buttons.
#include <string>

#include "jobs.h"
#include "core/layout.h"
#include "widgets.h"

namespace mk::art {

namespace {

using namespace layout::rhythm_picker;

// Draws a page of 30 rhythm cells, either numbered and named or blank with an icon, and queues
// four Arabic pages, one English page and the buttons. The names pointer decides between the two:
// null means the English picture, for which the page number is ignored. Each page picture paints
// backdrop and title before the cells.
void cells(cairo_t* cr, const std::vector<std::string>* names, int page) {
  for (int q = 0; q < 30; ++q) {
    Rect r = cell(q);
    // The last cell keeps its left edge but ends at kCell29Right. This must precede the inset,
    // since everything below is measured from b.
    if (q == 29) r.w = kCell29Right - r.x;
    Rect b = r.inset(1);
    soft_shadow(cr, b, 10, 3, Rgba{0, 0, 0, 0.55}, 0, 2);
    rounded_rect(cr, b, 10);
    fill_with(cr, linear(0, b.y, 0, b.bottom(), {{0, pal::wood2.lighter(0.04)}, {1, pal::wood.darker(0.25)}}));
    // The clip keeps the half-height gloss inside the rounded corners. Without the restore, it
    // would also cut off the border and all later cells.
    cairo_save(cr);
    rounded_rect(cr, b, 10);
    cairo_clip(cr);
    cairo_rectangle(cr, b.x, b.y, b.w, b.h / 2);
    fill_with(cr, linear(0, b.y, 0, b.cy(), {{0, Rgba{1, 1, 1, 0.1}}, {1, Rgba{1, 1, 1, 0}}}));
    cairo_restore(cr);
    stroke_rrect(cr, b, 10, pal::brass.alpha(0.8), 1.3);
    // The number on the right, where an Arabic reader starts.
    Rect badge{b.right() - 40, b.y + 10, 30, b.h - 20};
    rounded_rect(cr, badge, 6);
    set_color(cr, pal::ebony.alpha(0.55));
    cairo_fill(cr);
    if (names) {
      // Page 2, cell 5 gives index 35, printed as 36. The lookup is unchecked, so four pages need
      // at least 120 names.
      int s = (page - 1) * 30 + q;
      draw_text(cr, {std::to_string(s + 1), badge, 15, true, pal::brass});
      // The text ends 48 px from the right edge, 8 px short of the badge.
      TextSpec t{(*names)[s], {b.x + 10, b.y, b.w - 58, b.h}, 27, true, pal::cream};
      t.emboss = true;
      draw_text(cr, t);
    } else {
      draw_icon(cr, Icon::rhythm, badge.cx(), badge.cy(), 18, pal::brass.alpha(0.8));
    }
  }
  // The quick-slot row's tray.
  tray(cr, {608, 619, 576, 66}, 14);
}

void page_picture(cairo_t* cr, const std::vector<std::string>* names, int page) {
  backdrop(cr, layout::kScreen, 0.06);
  if (names) {
    title(cr, "الإيقاعات  ·  صفحة " + std::to_string(page) + " من 4", kTitle, 30);
  } else {
    title(cr, "Rhythms", kTitle, 32);
  }
  cells(cr, names, page);
}

}  // namespace

void add_rhythm_picker(Jobs& j, const Inputs& in) {
  for (int p = 1; p <= 4; ++p) {
    // The names are copied into the callback, so the pointer passed on stays valid for as long as
    // the job exists.
    j.sprite("ekaa_page", p - 1, 1280, 720,
             [names = in.rhythm_names_ar, p](cairo_t* cr) { page_picture(cr, &names, p); });
  }
  j.sprite("ekaa_page_en", 0, 1280, 720, [](cairo_t* cr) { page_picture(cr, nullptr, 1); });
  for (int s = 0; s < 2; ++s) {
    Look look = s ? Look::pressed : Look::normal;
    // Next points left and previous right, following Arabic page order.
    j.sprite("btn_page_next", s, kNext.w, kNext.h, [look](cairo_t* cr) {
      icon_button(cr, {0, 0, kNext.w, kNext.h}, Icon::chevron_left, look, 34);
    });
    j.sprite("btn_page_prev", s, kPrev.w, kPrev.h, [look](cairo_t* cr) {
      icon_button(cr, {0, 0, kPrev.w, kPrev.h}, Icon::chevron_right, look, 34);
    });
  }
  // Rhythm toggle: 0 the rhythm is off here (shows play), 1 it runs (shows stop).
  j.sprite("btn_ekaa_stop", 0, kToggle.w, kToggle.h, [](cairo_t* cr) {
    wide_button(cr, {0, 0, kToggle.w, kToggle.h}, Icon::play, "تشغيل", Look::normal, 18);
  });
  j.sprite("btn_ekaa_stop", 1, kToggle.w, kToggle.h, [](cairo_t* cr) {
    wide_button(cr, {0, 0, kToggle.w, kToggle.h}, Icon::stop, "إيقاف", Look::lit, 18);
  });
  j.sprite("btn_stop_all", 0, kStopAll.w, kStopAll.h, [](cairo_t* cr) {
    wide_button(cr, {0, 0, kStopAll.w, kStopAll.h}, Icon::stop_all, "صمت", Look::normal, 18);
  });
}

}  // namespace mk::art
