// The maqam picker: its background with the 8 family and 7 root buttons,
// the overlays that light the chosen ones, and its back button.
#include <string>

#include "jobs.h"
#include "core/layout.h"
#include "maqam.h"
#include "widgets.h"

namespace mk::art {

namespace {

using namespace layout::maqam_picker;

// Draws the maqam picker as one base picture with every button unlit, plus a full-size picture for
// each family and each root that holds just the lit button. Base and overlays go through the same
// button code with the same layout rectangles, so a lit button lands exactly on its unlit twin
// when the pictures are stacked. Family overlays also fill the centre panel with the scale's
// notes, over the place where the base picture shows its hint.
void labelled_button(cairo_t* cr, const Rect& r, const std::string& ar, const std::string& latin, bool lit,
                     double ar_size) {
  Rect b = r.inset(-3);
  // The glow must come before the plate, which then covers its middle and leaves light around the
  // edges.
  if (lit) glow(cr, r.cx(), r.cy(), r.h * 0.4, r.h * 0.85, pal::emerald.alpha(0.3));
  plate(cr, b, lit ? Look::lit : Look::normal, 14);
  TextSpec a{ar, {r.x + 8, r.y + 6, r.w - 16, r.h * 0.6}, ar_size, true, lit ? pal::ivory : pal::cream};
  a.emboss = true;
  draw_text(cr, a);
  // The second name is half the size of the first, 17 for families and 15 for roots, and starts at
  // 62% of the height.
  TextSpec l{latin, {r.x + 8, r.y + r.h * 0.62, r.w - 16, r.h * 0.3}, ar_size * 0.5, false,
             lit ? pal::emeraldhi.lighter(0.5) : pal::muted};
  draw_text(cr, l);
  if (lit) {
    // Centred 1 px outside r and 2.5 px wide, the outline stays within the 3 px by which the plate
    // exceeds r.
    rounded_rect(cr, r.inset(-1), 13);
    set_color(cr, pal::emeraldhi);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
  }
}

void family_button(cairo_t* cr, int i, bool lit) {
  Family f = family_at(i);
  labelled_button(cr, family(i), family_arabic(f), family_name(f), lit, 34);
}

void root_button(cairo_t* cr, int i, bool lit) {
  labelled_button(cr, root(i), root_arabic(i), root_name(i), lit, 30);
}

// The family's scale on Do, shown in the panel while the family is chosen.
void family_panel(cairo_t* cr, int i) {
  Family f = family_at(i);
  panel(cr, kPanel, 14, 40 + i);
  // Root 0 is Do, which the fixed "on Do" text below relies on. Change both together.
  Scale s = scale_of(f, 0);
  TextSpec name{std::string("مقام ") + family_arabic(f), {kPanel.right() - 250, kPanel.y + 14, 230, 50}, 34,
                true, pal::brasshi};
  name.align = Align::right;
  name.shadow = true;
  draw_text(cr, name);
  TextSpec latin{std::string(family_name(f)) + " on Do", {kPanel.right() - 250, kPanel.y + 66, 230, 28}, 18,
                 false, pal::muted};
  latin.align = Align::right;
  draw_text(cr, latin);
  // Degrees as chips, left to right in pitch order, the octave repeated.
  double x = kPanel.x + 30, y = kPanel.y + 34, w = 88, h = 60;
  // Eight chips come from seven degrees: d = 7 wraps to degree 0, the octave. At 100 px a step the
  // row is 788 px wide.
  for (int d = 0; d <= 7; ++d) {
    const Degree& deg = s.degrees[d % 7];
    Rect c{x + d * (w + 12), y, w, h};
    bool low = deg.lowered;
    rounded_rect(cr, c, 10);
    fill_with(cr, low ? linear(0, c.y, 0, c.bottom(), {{0, pal::emerald.lighter(0.1)}, {1, pal::emeraldlo}})
                      : linear(0, c.y, 0, c.bottom(), {{0, pal::ivory}, {1, pal::ivory2}}));
    stroke_rrect(cr, c, 10, low ? pal::emeraldhi : pal::brass, 1.5);
    // note_markup returns marked-up text, so the markup flag has to be set before drawing.
    TextSpec t{note_markup(deg.name), c.inset(4, 0), 24, true, low ? pal::ivory : pal::ink};
    t.markup = true;
    draw_text(cr, t);
  }
}

void background(cairo_t* cr) {
  backdrop(cr, layout::kScreen, 0.06);
  title(cr, "اختر المقام", kTitle, 34);
  for (int i = 0; i < kFamilies; ++i) family_button(cr, i, false);
  tray(cr, kPanel, 14);
  TextSpec hint{"اختر عائلة المقام، ثم درجة القرار", kPanel, 24, false, pal::muted};
  draw_text(cr, hint);
  printed(cr, "درجة القرار", kRootCaption, 20);
  for (int i = 0; i < kRoots; ++i) root_button(cr, i, false);
}

}  // namespace

void add_maqam_picker(Jobs& j, const Inputs&) {
  j.file("Makam_BG.png", 1280, 720, background);
  for (int i = 0; i < kFamilies; ++i) {
    // Files are named after the family alone and, further down, the root alone, so no name may
    // occur in both sets.
    j.file(std::string(family_name(family_at(i))) + ".png", 1280, 720, [i](cairo_t* cr) {
      family_button(cr, i, true);
      family_panel(cr, i);
    });
  }
  for (int i = 0; i < kRoots; ++i) {
    j.file(std::string(root_name(i)) + ".png", 1280, 720, [i](cairo_t* cr) { root_button(cr, i, true); });
  }
  for (int s = 0; s < 2; ++s) {
    j.sprite("mkam_back", s, kBack.w, kBack.h, [s](cairo_t* cr) {
      // The state picks the language, not a pressed look. The Arabic version swaps the arrow
      // because its reading direction is reversed.
      wide_button(cr, {0, 0, kBack.w, kBack.h}, s ? Icon::forward : Icon::back, s ? "رجوع" : "Back",
                  Look::normal, 20);
    });
  }
  // English title over the Arabic one, shown when the interface is English.
  j.sprite("mqm_name", 0, 1280, 720, [](cairo_t* cr) {
    // The sprite is full-size, so this box sits in screen coordinates over the base picture's
    // Arabic title and blanks it before the English one is written.
    Rect t{kTitle.cx() - 260, kTitle.y + 4, 520, kTitle.h - 8};
    rounded_rect(cr, t, 12);
    set_color(cr, pal::ebony);
    cairo_fill(cr);
    title(cr, "Choose a maqam", kTitle, 32);
    TextSpec cap{"Root note", layout::maqam_picker::kRootCaption, 20, true, pal::brasshi};
    Rect cb{kRootCaption.cx() - 120, kRootCaption.y, 240, kRootCaption.h};
    rounded_rect(cr, cb, 6);
    set_color(cr, pal::ebony);
    cairo_fill(cr);
    draw_text(cr, cap);
  });
}

}  // namespace mk::art
