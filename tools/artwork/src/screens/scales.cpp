// The 56 scale pictures: a strip over the top of the keyboard that lights
// every key of the maqam, marks the quarter-tone-lowered ones and names it.
#include <string>

#include "jobs.h"
#include "core/layout.h"
#include "maqam.h"
#include "widgets.h"

namespace mk::art {

namespace {

using namespace layout;

// Draws one strip for each family and root pair, with a small cell above each of the 25 keys.
// scale_strip works out the scale once, asks for every key whether it belongs and to which degree,
// and passes the answer to cell(), which paints it. Keys outside the scale get a faint pane and no
// name.
void cell(cairo_t* cr, const Rect& r, bool in_scale, bool lowered, bool root, const std::string& name) {
  if (!in_scale) {
    rounded_rect(cr, r, 4);
    set_color(cr, Rgba{1, 1, 1, 0.05});
    cairo_fill(cr);
    return;
  }
  Rgba top = lowered ? pal::emerald.lighter(0.1) : pal::brasshi;
  Rgba bot = lowered ? pal::emeraldlo : pal::brass.darker(0.1);
  rounded_rect(cr, r, 4);
  fill_with(cr, linear(0, r.y, 0, r.bottom(), {{0, top}, {1, bot}}));
  if (root) {
    // The ring lies 1.2 px outside the cell, leaving the fill and the note name clear.
    rounded_rect(cr, r.inset(-1.2), 5);
    set_color(cr, pal::ivory);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
  }
  TextSpec t{note_markup(name), r.inset(3, 0), 15, true, lowered ? pal::ivory : pal::ink};
  t.markup = true;
  draw_text(cr, t);
}

void scale_strip(cairo_t* cr, Family f, int root) {
  Scale s = scale_of(f, root);
  Rect all{0, 0, kScaleW, kScaleH};
  cairo_rectangle(cr, all.x, all.y, all.w, all.h);
  fill_with(cr, linear(0, 0, 0, kScaleH, {{0, pal::ebony.alpha(0.9)}, {1, pal::ebony.alpha(0.72)}}));
  cairo_rectangle(cr, 0, kScaleH - 1.5, kScaleW, 1.5);
  fill_with(cr, brass_pattern({0, kScaleH - 1.5, kScaleW, 1.5}));
  for (int k = 0; k < 25; ++k) {
    int deg = -1;
    bool in = key_in_scale(s, k, &deg);
    // deg is still -1 for a key outside the scale, so testing in first keeps it from being used as
    // an index.
    bool lowered = in && s.degrees[deg].lowered;
    std::string name = in ? s.degrees[deg].name : "";
    // Black keys fill the upper row, y 2.5 to 22.5, and white keys the lower, 25 to 45. Black keys
    // are numbered from 15, hence k - 15.
    Rect r = is_black_key(k) ? Rect{black_x(k - 15) + 5, 2.5, kBlackW - 10, 20}
                             : Rect{white_x(k) + 2.5, 25, kWhiteW - 5, 20};
    cell(cr, r, in, lowered, in && deg == 0, name);
  }
  // The maqam's name in the free end of the upper row.
  std::string label = std::string(family_arabic(f)) + " " + root_arabic(root);
  TextSpec t{label, Rect{1160, 0, 116, 24}, 18, true, pal::brasshi};
  draw_text(cr, t);
}

}  // namespace

void add_scale_pictures(Jobs& j, const Inputs&) {
  for (int fi = 0; fi < kFamilies; ++fi) {
    for (int r = 0; r < kRoots; ++r) {
      Family f = family_at(fi);
      std::string name = std::string(family_name(f)) + "_" + root_name(r) + ".png";
      // Family and root are captured by value because both change with the loops.
      j.file(name, kScaleW, kScaleH, [f, r](cairo_t* cr) { scale_strip(cr, f, r); });
    }
  }
}

}  // namespace mk::art
