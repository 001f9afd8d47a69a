/*
 * Draws shapes, panel materials and text onto the cairo context that the caller passes in. The
 * path helpers append a closed shape and leave it for the caller, while the fill and stroke
 * helpers build such a shape and use it up. Gradients made here are handed to fill_with, which
 * frees them. Each material stacks these layers from back to front, so the order of its steps is
 * its look. Text passes through a Pango layout that is built, measured and freed within one call.
 * Nothing is stored between calls except what stays in the context, such as colour and line width.
 */
#include "paint.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace mk::art {

const char* const kFace = "Noto Sans, Noto Sans Arabic, Noto Music";

void set_color(cairo_t* cr, const Rgba& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

void rounded_rect(cairo_t* cr, const Rect& r, double radius) {
  rounded_rect(cr, r, radius, radius, radius, radius);
}

// Each radius is cut to half the shorter side, so neighbouring corners cannot overlap: a 100 by 20
// rectangle asked for radius 15 gets 10 and ends in half circles. A radius of 0 gives a square
// corner.
void rounded_rect(cairo_t* cr, const Rect& r, double tl, double tr, double br, double bl) {
  double m = std::min(r.w, r.h) / 2;
  tl = std::min(tl, m);
  tr = std::min(tr, m);
  br = std::min(br, m);
  bl = std::min(bl, m);
  // Without a new subpath, cairo would join the current point to the start of the first arc. After
  // that the joining is wanted: the lines cairo adds between the four arcs are the straight sides.
  cairo_new_sub_path(cr);
  cairo_arc(cr, r.right() - tr, r.y + tr, tr, -M_PI / 2, 0);
  cairo_arc(cr, r.right() - br, r.bottom() - br, br, 0, M_PI / 2);
  cairo_arc(cr, r.x + bl, r.bottom() - bl, bl, M_PI / 2, M_PI);
  cairo_arc(cr, r.x + tl, r.y + tl, tl, M_PI, 1.5 * M_PI);
  cairo_close_path(cr);
}

void circle(cairo_t* cr, double cx, double cy, double radius) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
  cairo_close_path(cr);
}

cairo_pattern_t* linear(double x0, double y0, double x1, double y1,
                        std::initializer_list<std::pair<double, Rgba>> stops) {
  cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
  for (const auto& [o, c] : stops) cairo_pattern_add_color_stop_rgba(p, o, c.r, c.g, c.b, c.a);
  return p;
}

// Both circles share one centre, so the colours run outwards evenly. Stop 0 lies at r0 and stop 1
// at r1; inside r0 the first colour continues.
cairo_pattern_t* radial(double cx, double cy, double r0, double r1,
                        std::initializer_list<std::pair<double, Rgba>> stops) {
  cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, r0, cx, cy, r1);
  for (const auto& [o, c] : stops) cairo_pattern_add_color_stop_rgba(p, o, c.r, c.g, c.b, c.a);
  return p;
}

// The context holds its own reference to its source, so the caller's reference can be dropped at
// the end. With preserve the path survives for a further fill or stroke.
void fill_with(cairo_t* cr, cairo_pattern_t* p, bool preserve) {
  cairo_set_source(cr, p);
  if (preserve) {
    cairo_fill_preserve(cr);
  } else {
    cairo_fill(cr);
  }
  cairo_pattern_destroy(p);
}

void fill_rrect(cairo_t* cr, const Rect& r, double radius, const Rgba& c) {
  rounded_rect(cr, r, radius);
  set_color(cr, c);
  cairo_fill(cr);
}

void vgrad_rrect(cairo_t* cr, const Rect& r, double radius, const Rgba& top, const Rgba& bottom) {
  rounded_rect(cr, r, radius);
  fill_with(cr, linear(0, r.y, 0, r.bottom(), {{0, top}, {1, bottom}}));
}

void stroke_rrect(cairo_t* cr, const Rect& r, double radius, const Rgba& c, double width) {
  rounded_rect(cr, r, radius);
  set_color(cr, c);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

// Layers are filled from the largest to the smallest, each a little stronger, so the overlap
// darkens towards the shape. With blur 3 there are 6 layers, grown by 3, 2.5, 2, 1.5, 1 and 0.5;
// at c.a 0.5 their alpha climbs from 0 to about 0.11. The minimum of two steps keeps the divisions
// valid for a blur of 0. Draw the shape itself afterwards, on top.
void soft_shadow(cairo_t* cr, const Rect& r, double radius, double blur, const Rgba& c, double dx,
                 double dy) {
  int steps = std::max(2, int(blur * 2));
  for (int i = 0; i < steps; ++i) {
    double t = double(i) / steps;  // 0 outermost
    double grow = blur * (1 - t);
    Rect g{r.x + dx - grow, r.y + dy - grow, r.w + 2 * grow, r.h + 2 * grow};
    rounded_rect(cr, g, radius + grow);
    set_color(cr, c.alpha(c.a / steps * 1.6 * t));
    cairo_fill(cr);
  }
}

// The disc ends at r1, exactly where the gradient reaches zero alpha, so no rim shows.
void glow(cairo_t* cr, double cx, double cy, double r0, double r1, const Rgba& c) {
  circle(cr, cx, cy, r1);
  fill_with(cr, radial(cx, cy, r0, r1, {{0, c}, {1, c.alpha(0)}}));
}

namespace {

// A linear congruential generator: the unsigned product wraps by design, and dropping the low 8
// bits leaves 24, which gives values from 0 up to but not including 1. The same seed gives the
// same sequence, so a picture comes out alike on every run.
struct Lcg {
  unsigned s;
  double next() {
    s = s * 1664525u + 1013904223u;
    return (s >> 8) / double(1 << 24);
  }
};

}  // namespace

void wood_panel(cairo_t* cr, const Rect& r, double radius, unsigned seed, double shade) {
  cairo_save(cr);
  rounded_rect(cr, r, radius);
  // The path is kept for the base fill that follows, while the clip holds the grain and sheen
  // inside the rounded corners.
  cairo_clip_preserve(cr);
  Rgba top = pal::wood2.darker(shade), bottom = pal::wood.darker(0.25 + shade);
  fill_with(cr, linear(0, r.y, 0, r.bottom(), {{0, top}, {0.55, pal::wood.darker(shade)}, {1, bottom}}));
  // Grain: long, slightly wavy lines along the panel.
  Lcg rng{seed * 2654435761u + 17};
  // One grain line for each 2.2 units of height, so a panel 220 high gets 100.
  int lines = int(r.h / 2.2);
  for (int i = 0; i < lines; ++i) {
    // Each grain line takes seven random numbers in a fixed order. Adding, removing or reordering
    // a draw changes the grain of every panel, even with its seed unchanged.
    double y0 = r.y + rng.next() * r.h;
    double amp = 0.6 + rng.next() * 2.4, freq = 0.004 + rng.next() * 0.01, ph = rng.next() * 6.28;
    bool dark = rng.next() < 0.6;
    double a = 0.03 + rng.next() * 0.07;
    cairo_move_to(cr, r.x, y0 + amp * std::sin(ph));
    // The loop runs up to 8 units past the right edge so that the last segment crosses it. At the
    // highest freq, 0.014, a step turns the main wave by 0.112 radians and the ripple by about
    // 0.35, small enough for straight segments to look curved.
    for (double x = r.x; x <= r.right() + 8; x += 8) {
      cairo_line_to(cr, x, y0 + amp * std::sin(ph + x * freq) + 0.8 * std::sin(x * freq * 3.1 + ph));
    }
    set_color(cr, dark ? pal::ebony.alpha(a * 1.4) : pal::woodhi.alpha(a));
    cairo_set_line_width(cr, 0.4 + rng.next() * 1.2);
    cairo_stroke(cr);
  }
  // Lacquer sheen from the top.
  cairo_rectangle(cr, r.x, r.y, r.w, r.h);
  fill_with(cr, linear(0, r.y, 0, r.bottom(),
                       {{0, Rgba{1, 1, 1, 0.07}}, {0.35, Rgba{1, 1, 1, 0.0}}, {1, Rgba{0, 0, 0, 0.12}}}));
  cairo_restore(cr);
}

void ebony_fill(cairo_t* cr, const Rect& r) {
  cairo_rectangle(cr, r.x, r.y, r.w, r.h);
  fill_with(cr, linear(0, r.y, 0, r.bottom(), {{0, pal::ebony2}, {1, pal::ebony}}));
  // The first fill used up the path, so the rectangle is laid again for the warm glow, which is
  // centred 35% of the way down.
  cairo_rectangle(cr, r.x, r.y, r.w, r.h);
  fill_with(cr, radial(r.cx(), r.y + r.h * 0.35, 0, std::max(r.w, r.h) * 0.7,
                       {{0, pal::wood.alpha(0.35)}, {1, pal::wood.alpha(0)}}));
}

// The colours span the height of r, so the caller should pass the rectangle being painted. The
// caller owns the pattern.
cairo_pattern_t* brass_pattern(const Rect& r) {
  return linear(0, r.y, 0, r.bottom(),
                {{0, pal::brasshi}, {0.45, pal::brass}, {0.55, pal::brass.darker(0.1)}, {1, pal::brasslo}});
}

// The stroke is centred on the edge of r, so half its width falls outside. The dark line is inset
// by half the brass plus half its own 0.8 width, which makes the two touch: at width 2.5 the inset
// is 1.65. The pattern is freed by hand because fill_with can only fill.
void brass_frame(cairo_t* cr, const Rect& r, double radius, double width) {
  rounded_rect(cr, r, radius);
  cairo_set_line_width(cr, width);
  cairo_pattern_t* p = brass_pattern(r);
  cairo_set_source(cr, p);
  cairo_stroke(cr);
  cairo_pattern_destroy(p);
  // A fine dark inner line gives the frame its bevel.
  rounded_rect(cr, r.inset(width / 2 + 0.4), std::max(0.0, radius - width / 2));
  set_color(cr, pal::ebony.alpha(0.5));
  cairo_set_line_width(cr, 0.8);
  cairo_stroke(cr);
}

void glass_window(cairo_t* cr, const Rect& r, double radius) {
  soft_shadow(cr, r, radius, 3, Rgba{0, 0, 0, 0.5}, 0, 1);
  rounded_rect(cr, r, radius);
  fill_with(cr, linear(0, r.y, 0, r.bottom(), {{0, pal::glass.lighter(0.05)}, {1, pal::glass}}));
  // Inner shadow at the top edge.
  cairo_save(cr);
  rounded_rect(cr, r, radius);
  cairo_clip(cr);
  cairo_rectangle(cr, r.x, r.y, r.w, 10);
  fill_with(cr, linear(0, r.y, 0, r.y + 10, {{0, Rgba{0, 0, 0, 0.6}}, {1, Rgba{0, 0, 0, 0}}}));
  // A faint reflection across the upper half.
  cairo_move_to(cr, r.x, r.y);
  cairo_line_to(cr, r.right(), r.y);
  cairo_line_to(cr, r.right(), r.y + r.h * 0.28);
  cairo_curve_to(cr, r.x + r.w * 0.6, r.y + r.h * 0.42, r.x + r.w * 0.3, r.y + r.h * 0.36, r.x, r.y + r.h * 0.5);
  cairo_close_path(cr);
  set_color(cr, Rgba{1, 1, 1, 0.035});
  cairo_fill(cr);
  // The clip must end before the frame is drawn, or the outer half of the brass stroke would be
  // cut away.
  cairo_restore(cr);
  brass_frame(cr, r, radius, 1.6);
}

// Sixteen points, 22.5 degrees apart, alternate between r_out and r_in, giving eight tips; with
// rot 0 the first points straight up. Only the path is made, so the caller strokes or fills it.
void star8(cairo_t* cr, double cx, double cy, double r_out, double r_in, double rot) {
  cairo_new_sub_path(cr);
  for (int i = 0; i < 16; ++i) {
    double a = rot + i * M_PI / 8 - M_PI / 2;
    double rr = (i % 2 == 0) ? r_out : r_in;
    double x = cx + rr * std::cos(a), y = cy + rr * std::sin(a);
    if (i == 0) {
      cairo_move_to(cr, x, y);
    } else {
      cairo_line_to(cr, x, y);
    }
  }
  cairo_close_path(cr);
}

// Nodes are counted from the top left corner of r and start one cell outside it, so stars cut by
// an edge are still drawn and the clip trims them. The cell size must be above 0, since both loops
// advance by it.
void arabesque(cairo_t* cr, const Rect& r, double cell, const Rgba& c, double line) {
  cairo_save(cr);
  cairo_rectangle(cr, r.x, r.y, r.w, r.h);
  cairo_clip(cr);
  set_color(cr, c);
  cairo_set_line_width(cr, line);
  double h = cell / 2;
  for (double y = r.y - cell; y < r.bottom() + cell; y += cell) {
    for (double x = r.x - cell; x < r.right() + cell; x += cell) {
      // An eight-pointed star at each node, joined to its neighbours by
      // the sides of a rotated square: the classic khatam lattice.
      star8(cr, x, y, h * 0.78, h * 0.52);
      cairo_stroke(cr);
      // Each node draws its links to the right and downwards only; the other two come from its
      // neighbours. With cell 40, the right link leaves the tip at x + 15.6, bends at x + 20, 4.4
      // higher, and meets the next tip at x + 24.4.
      cairo_move_to(cr, x + h * 0.78, y);
      cairo_line_to(cr, x + h, y - h * 0.22);
      cairo_line_to(cr, x + cell - h * 0.78, y);
      cairo_move_to(cr, x, y + h * 0.78);
      cairo_line_to(cr, x + h * 0.22, y + h);
      cairo_line_to(cr, x, y + cell - h * 0.78);
      cairo_stroke(cr);
      // Small cross-shaped star between four nodes.
      star8(cr, x + h, y + h, h * 0.3, h * 0.2, M_PI / 8);
      cairo_stroke(cr);
    }
  }
  cairo_restore(cr);
}

namespace {

// The caller owns the returned layout and must release it with g_object_unref. Hinting is switched
// off so that letter widths follow the font size smoothly, which the shrinking in draw_text relies
// on.
PangoLayout* make_layout(cairo_t* cr, const std::string& text, double size, bool bold,
                         const std::string& family, double spacing, bool markup = false) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  cairo_font_options_t* fo = cairo_font_options_create();
  cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
  pango_cairo_context_set_font_options(pango_layout_get_context(layout), fo);
  cairo_font_options_destroy(fo);
  // The font options were changed after the layout was created, so the layout has to be told to
  // discard what it derived from the old ones.
  pango_layout_context_changed(layout);
  PangoFontDescription* fd = pango_font_description_from_string(family.empty() ? kFace : family.c_str());
  pango_font_description_set_weight(fd, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  // An absolute size is in layout units rather than points, so screen resolution plays no part.
  // Weight and size are set after parsing and replace any given in the family string.
  pango_font_description_set_absolute_size(fd, size * PANGO_SCALE);
  pango_layout_set_font_description(layout, fd);
  pango_font_description_free(fd);
  if (spacing != 0) {
    PangoAttrList* attrs = pango_attr_list_new();
    // The list takes over the attribute, so only the list is released here.
    pango_attr_list_insert(attrs, pango_attr_letter_spacing_new(int(spacing * PANGO_SCALE)));
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
  }
  if (markup) {
    pango_layout_set_markup(layout, text.c_str(), -1);
  } else {
    pango_layout_set_text(layout, text.c_str(), -1);
  }
  return layout;
}

}  // namespace

std::pair<double, double> measure_text(cairo_t* cr, const std::string& text, double size, bool bold,
                                       const std::string& family) {
  PangoLayout* layout = make_layout(cr, text, size, bold, family, 0);
  PangoRectangle ink, logical;
  pango_layout_get_extents(layout, &ink, &logical);
  g_object_unref(layout);
  return {logical.width / double(PANGO_SCALE), logical.height / double(PANGO_SCALE)};
}

// Lays the text out, shrinks it if asked, places it in the box, then paints shadow, dark edge and
// colour in that order. Returns the logical width at the final size, or 0 for empty text.
double draw_text(cairo_t* cr, const TextSpec& t) {
  if (t.text.empty()) return 0;
  double size = t.size;
  PangoLayout* layout = nullptr;
  PangoRectangle ink, logical;
  for (int tries = 0; tries < 40; ++tries) {
    layout = make_layout(cr, t.text, size, t.bold, t.family, t.letter_spacing, t.markup);
    if (t.wrap) {
      pango_layout_set_width(layout, int(t.box.w * PANGO_SCALE));
      pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
      pango_layout_set_alignment(layout, t.align == Align::left    ? PANGO_ALIGN_LEFT
                                         : t.align == Align::right ? PANGO_ALIGN_RIGHT
                                                                   : PANGO_ALIGN_CENTER);
    }
    pango_layout_get_extents(layout, &ink, &logical);
    double w = logical.width / double(PANGO_SCALE), h = logical.height / double(PANGO_SCALE);
    // A single line is tested by width alone. Wrapped text already breaks at the box width, so its
    // height is tested instead.
    bool too_big = (!t.wrap && w > t.box.w) || (t.wrap && h > t.box.h);
    // Leaving here keeps the layout alive for drawing. Otherwise it is freed and rebuilt 6%
    // smaller: text 200 wide at size 24 in a box of 150 takes five rounds, ending near size 17.6.
    // Below size 6 the text is kept even if it overflows.
    if (!t.fit || !too_big || size < 6) break;
    g_object_unref(layout);
    layout = nullptr;
    size *= 0.94;
  }
  double w = logical.width / double(PANGO_SCALE), h = logical.height / double(PANGO_SCALE);
  // The logical box may not start at the layout's origin, so its offset is subtracted to make the
  // box, not the origin, land where wanted.
  double lx = logical.x / double(PANGO_SCALE), ly = logical.y / double(PANGO_SCALE);
  double x = t.box.x - lx;
  if (!t.wrap) {
    if (t.align == Align::center) x = t.box.cx() - w / 2 - lx;
    if (t.align == Align::right) x = t.box.right() - w - lx;
  }
  double y = t.box.y - ly;
  if (t.valign == VAlign::middle) y = t.box.cy() - h / 2 - ly;
  if (t.markup && t.valign == VAlign::middle) {
    // Mixed sizes: centre the letters' ink, not the tall line box.
    double iy = ink.y / double(PANGO_SCALE), ih = ink.height / double(PANGO_SCALE);
    y = t.box.cy() - ih / 2 - iy;
  }
  if (t.valign == VAlign::bottom) y = t.box.bottom() - h - ly;
  if (t.shadow) {
    // The widest and lowest pass comes first: outlines of 3.6, 2.4 and 1.2 at offsets of 2, 1.5
    // and 1. Their overlap is darkest near the letters. The final fill clears the path for the
    // next pass.
    for (int i = 3; i >= 1; --i) {
      cairo_move_to(cr, x, y + i * 0.5 + 0.5);
      pango_cairo_layout_path(cr, layout);
      set_color(cr, Rgba{0, 0, 0, 0.22});
      cairo_set_line_width(cr, i * 1.2);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      cairo_stroke_preserve(cr);
      cairo_fill(cr);
    }
  }
  if (t.emboss) {
    cairo_move_to(cr, x, y + 0.8);
    set_color(cr, Rgba{0, 0, 0, 0.55});
    pango_cairo_show_layout(cr, layout);
  }
  cairo_move_to(cr, x, y);
  set_color(cr, t.color);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
  return w;
}

// Signs are matched as whole UTF-8 byte sequences, and other bytes are copied unchanged, so other
// multi-byte letters survive. A name with two signs gets two spans, and the plain b in "Sib" stays
// a letter. The result needs TextSpec::markup set; the escapes keep it valid markup.
std::string note_markup(const std::string& name) {
  static const char* const kSigns[] = {"𝄫", "𝄪", "𝄳", "𝄲", "♭", "♯"};
  std::string out;
  size_t i = 0;
  while (i < name.size()) {
    bool sign = false;
    for (const char* s : kSigns) {
      std::string_view sv(s);
      if (name.compare(i, sv.size(), sv) == 0) {
        out += "<span font_family=\"Noto Music\" size=\"150%\">";
        out += sv;
        out += "</span>";
        i += sv.size();
        sign = true;
        break;
      }
    }
    if (sign) continue;
    char c = name[i++];
    if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '&') out += "&amp;";
    else out += c;
  }
  return out;
}

}  // namespace mk::art
