// The library: its four backgrounds (country or maqam classes, Arabic or
// English labels) and the sprites of its list rows and buttons.
#include <string>

#include "countries.h"
#include "jobs.h"
#include "core/layout.h"
#include "maqam.h"
#include "widgets.h"

namespace mk::art {

namespace {

using namespace layout::library;

// Prints the fixed parts of the library into four full backgrounds and supplies everything that
// changes as sprites to lay over them. The class buttons, headings, list well and bottom labels
// depend on two flags, country mode and Arabic, which is why there are four files. Highlights,
// rows, tabs and buttons carry their condition in the state number instead. Sprites are drawn from
// (0, 0) and take only their size from the layout.
void class_button(cairo_t* cr, const Rect& r, const std::string& text, bool arabic) {
  plate(cr, r.inset(-3), Look::normal, 10);
  TextSpec t{text, r.inset(8, 2), arabic ? 22.0 : 19.0, true, pal::cream};
  t.emboss = true;
  draw_text(cr, t);
}

void background(cairo_t* cr, bool country_mode, bool arabic) {
  backdrop(cr, layout::kScreen, 0.06);
  if (country_mode) {
    for (int c = 0; c < 10; ++c) {
      // Class 0 is "All" and has no country entry, so the table is read one behind: c = 3 shows
      // kCountries[2].
      std::string name = c == 0 ? (arabic ? "الكل" : "All")
                                : (arabic ? kCountries[c - 1].arabic : kCountries[c - 1].english);
      class_button(cr, country_class(c), name, arabic);
    }
  } else {
    for (int c = 0; c < 9; ++c) {
      // Here the extra class comes last: 0 to 7 are families and 8 is "Other".
      std::string name = c == 8 ? (arabic ? "أخرى" : "Other")
                                : (arabic ? family_arabic(family_at(c)) : family_name(family_at(c)));
      class_button(cr, maqam_class(c), name, arabic);
    }
  }
  // Column headings between the two sort tabs.
  const char* heads_ar[3] = {"العنوان", "العازف", "النوتة"};
  const char* heads_en[3] = {"Title", "Performer", "Sheet"};
  // The columns run from right to left, so a higher index means a smaller x and each width is the
  // previous edge minus this one. The title box stops 10 short of the number tab.
  Rect boxes[3] = {{kColumns[2], 170, kTabNumber.x - kColumns[2] - 10, 28},
                   {kColumns[3], 170, kColumns[2] - kColumns[3] - 10, 28},
                   {kColumns[4], 170, kColumns[3] - kColumns[4], 28}};
  for (int i = 0; i < 3; ++i) {
    printed(cr, arabic ? heads_ar[i] : heads_en[i], boxes[i], 18, i == 2 ? Align::center : Align::right);
  }
  // The list well with faint column rules.
  tray(cr, kList.inset(-4), 10);
  // All five rules are collected in one path and stroked once after the loop.
  for (int i = 1; i < 6; ++i) {
    cairo_move_to(cr, kColumns[i], kList.y + 6);
    cairo_line_to(cr, kColumns[i], kList.bottom() - 6);
  }
  set_color(cr, pal::brass.alpha(0.12));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  // Labels under the bottom buttons.
  for (const auto& b : kBottom) {
    // An empty Arabic text marks the button whose label depends on the mode. It names the grouping
    // it leads to, so country mode prints "By maqam".
    std::string label = b.ar[0] ? (arabic ? b.ar : b.en)
                                : (country_mode ? (arabic ? "حسب المقام" : "By maqam")
                                                : (arabic ? "حسب البلد" : "By country"));
    // The box is 20 wider than the button on each side, for labels longer than the button.
    printed(cr, label, {b.r.x - 20, b.r.bottom() + 2, b.r.w + 40, 24}, arabic ? 17 : 15);
  }
}

void tab(cairo_t* cr, const Rect& r, Icon icon, Icon arrow, bool selected) {
  // Only the size of r is used; the tab is drawn at the origin of its own sprite.
  Rect b{0, 0, r.w, r.h};
  rounded_rect(cr, b.inset(1, 0), 10, 10, 0, 0);
  fill_with(cr, selected ? linear(0, 0, 0, r.h, {{0, pal::emerald.lighter(0.1)}, {1, pal::emeraldlo}})
                         : linear(0, 0, 0, r.h, {{0, pal::wood2}, {1, pal::wood.darker(0.3)}}));
  rounded_rect(cr, b.inset(1.5, 0.75), 9, 9, 0, 0);
  set_color(cr, selected ? pal::emeraldhi : pal::brass.alpha(0.8));
  cairo_set_line_width(cr, 1.4);
  cairo_stroke(cr);
  Rgba ink = selected ? pal::ivory : pal::brasshi;
  draw_icon(cr, icon, b.cx() - 12, b.cy(), 20, ink);
  draw_icon(cr, arrow, b.cx() + 14, b.cy(), 18, ink);
}

void class_highlight(cairo_t* cr, double w, double h) {
  Rect b{0, 0, w, h};
  rounded_rect(cr, b.inset(1.5), 10);
  // The fill is translucent so that the class name printed in the background stays readable
  // through it.
  set_color(cr, pal::emerald.alpha(0.38));
  cairo_fill(cr);
  // cairo_fill clears the path, so the outline has to be built again before the stroke.
  rounded_rect(cr, b.inset(1.5), 10);
  set_color(cr, pal::emeraldhi);
  cairo_set_line_width(cr, 2.5);
  cairo_stroke(cr);
}

}  // namespace

void add_library(Jobs& j, const Inputs&) {
  // The flags are country mode, then Arabic: Laba and Labaeng hold the countries, Labb and Labbeng
  // the maqam families.
  j.file("Laba.png", 1280, 720, [](cairo_t* cr) { background(cr, true, true); });
  j.file("Labb.png", 1280, 720, [](cairo_t* cr) { background(cr, false, true); });
  j.file("Labaeng.png", 1280, 720, [](cairo_t* cr) { background(cr, true, false); });
  j.file("Labbeng.png", 1280, 720, [](cairo_t* cr) { background(cr, false, false); });

  // Row pieces.
  for (int s = 0; s < 2; ++s) {
    j.sprite("lab_like", s, kRowLike.w, kRowLike.h, [s](cairo_t* cr) {
      if (s) glow(cr, 24, 24, 4, 22, pal::ruby.alpha(0.35));
      draw_icon(cr, s ? Icon::heart_filled : Icon::heart, 24, 25, 30, s ? pal::ruby.lighter(0.15) : pal::muted);
    });
    j.sprite("lab_row", s, kList.w, kRowH, [s](cairo_t* cr) {
      Rect b{0, 0, kList.w, kRowH};
      // State 0 leaves the row transparent except for the dividing line, so the list well shows
      // through.
      if (s) {
        rounded_rect(cr, b.inset(2, 3), 8);
        set_color(cr, pal::brass.alpha(0.22));
        cairo_fill(cr);
        rounded_rect(cr, b.inset(2, 3), 8);
        set_color(cr, pal::brasshi.alpha(0.8));
        cairo_set_line_width(cr, 1.4);
        cairo_stroke(cr);
      }
      // Centred half a unit above the bottom, a line of width 1 covers exactly the last unit of
      // the row.
      cairo_move_to(cr, 12, kRowH - 0.5);
      cairo_line_to(cr, kList.w - 12, kRowH - 0.5);
      set_color(cr, pal::brass.alpha(0.18));
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
    });
    j.sprite("lab_tab_likes", s, kTabLikes.w, kTabLikes.h,
             [s](cairo_t* cr) { tab(cr, kTabLikes, Icon::heart_filled, Icon::down1, s == 1); });
    j.sprite("lab_tab_number", s, kTabNumber.w, kTabNumber.h, [s](cairo_t* cr) {
      Rect b{0, 0, kTabNumber.w, kTabNumber.h};
      tab(cr, kTabNumber, Icon::list, Icon::up1, s == 1);
      (void)b;
    });
  }
  const Icon sheet_icons[3] = {Icon::sheet, Icon::sheet_cloud, Icon::sheet_done};
  for (int s = 0; s < 3; ++s) {
    j.sprite("lab_notat", s, kRowNotat.w, kRowNotat.h, [s, ic = sheet_icons[s]](cairo_t* cr) {
      // The ink goes from a nearly invisible grey over brass to emerald, in step with the three
      // icons.
      Rgba ink = s == 0 ? pal::muted.alpha(0.3) : s == 1 ? pal::brasshi : pal::emeraldhi;
      draw_icon(cr, ic, kRowNotat.w / 2, kRowNotat.h / 2, 30, ink);
    });
  }
  const Icon scroll_icons[4] = {Icon::top, Icon::up1, Icon::down1, Icon::bottom};
  for (int i = 0; i < 4; ++i) {
    const auto& b = kScroll[i];
    for (int s = 0; s < 2; ++s) {
      // Top and bottom: 0 dim, 1 lit (there is somewhere to go); up and down: 0, 1 pressed.
      bool lit_kind = i == 0 || i == 3;
      Look look = lit_kind ? (s ? Look::normal : Look::disabled) : (s ? Look::pressed : Look::normal);
      // The closure holds a reference to b, which is sound because kScroll is a namespace-level
      // table that outlives the loop; a local copy would not be.
      j.sprite(b.sprite, s, b.r.w, b.r.h,
               [&b, look, ic = scroll_icons[i]](cairo_t* cr) { icon_button(cr, {0, 0, b.r.w, b.r.h}, ic, look, 28); });
    }
  }
  const Icon bottom_icons[4] = {Icon::search, Icon::globe, Icon::update, Icon::upload};
  for (int i = 0; i < 4; ++i) {
    const auto& b = kBottom[i];
    for (int s = 0; s < 2; ++s) {
      Icon ic = bottom_icons[i];
      Look look = s ? Look::pressed : Look::normal;
      if (i == 1) {  // lab_mode: 0 country mode (offers maqam), 1 maqam mode (offers country)
        ic = s ? Icon::globe : Icon::scale;
        // The state tells the mode here and not a press, so the pressed look chosen above is
        // replaced in both states.
        look = Look::normal;
      }
      j.sprite(b.sprite, s, b.r.w, b.r.h,
               [&b, ic, look](cairo_t* cr) { icon_button(cr, {0, 0, b.r.w, b.r.h}, ic, look, 30); });
    }
  }
  j.sprite("lab_class_hi", 0, country_class(0).w, country_class(0).h,
           [](cairo_t* cr) { class_highlight(cr, country_class(0).w, country_class(0).h); });
  // The first eight maqam classes share the size of class 0, while class 8 gets a highlight of its
  // own size below.
  j.sprite("lab_class_hi_m", 0, maqam_class(0).w, maqam_class(0).h,
           [](cairo_t* cr) { class_highlight(cr, maqam_class(0).w, maqam_class(0).h); });
  j.sprite("lab_class_hi_9", 0, maqam_class(8).w, maqam_class(8).h,
           [](cairo_t* cr) { class_highlight(cr, maqam_class(8).w, maqam_class(8).h); });
}

}  // namespace mk::art
