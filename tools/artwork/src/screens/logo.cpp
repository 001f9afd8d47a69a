// The start-up logo animation (24 images) and the emblem it builds.
#include <algorithm>
#include <cmath>

#include "emblem.h"
#include "jobs.h"
#include "core/layout.h"
#include "widgets.h"

namespace mk::art {

namespace {

// Builds the logo from a single time t between 0 and 1. phase() cuts a stretch out of t and maps
// it to 0..1, holding the ends outside it; the stretches overlap, so outline, fill, keys, mark and
// shine run into each other. logo_frame() turns an image number into t, draws the emblem and then
// fades in the name. At t = 1 the emblem stands finished, which is how other screens use it.
double phase(double t, double a, double b) { return std::clamp((t - a) / (b - a), 0.0, 1.0); }
// Starts fast and settles slowly: 0.5 gives 0.875, while 0 and 1 stay as they are.
double ease(double x) { return 1 - (1 - x) * (1 - x) * (1 - x); }

constexpr int kLogoW = 640, kLogoH = 440, kFrames = 24;

void logo_frame(cairo_t* cr, int f) {
  // The animation settles on image 22 (the app stops on the next-to-last).
  double t = std::min(1.0, f / 22.0);
  emblem(cr, kLogoW / 2.0, 170, 140, t);
  double text = ease(phase(t, 0.62, 0.92));
  if (text > 0) {
    // The text is drawn into a group and painted once with one alpha, so letters and shadow fade
    // together as a single layer.
    cairo_push_group(cr);
    TextSpec name{"MaqamKeys", {0, 318 + (1 - text) * 14, double(kLogoW), 64}, 54, true, pal::brasshi};
    name.shadow = true;
    name.letter_spacing = 1.5;
    draw_text(cr, name);
    draw_text(cr, {"مقام كيز", {0, 382 + (1 - text) * 10, double(kLogoW), 44}, 30, false, pal::cream});
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, text);
  }
}

}  // namespace

void emblem(cairo_t* cr, double cx, double cy, double r, double t) {
  double draw = ease(phase(t, 0.0, 0.4));
  double fill = ease(phase(t, 0.3, 0.55));
  // Left linear, because each key eases its own share below.
  double keys = phase(t, 0.45, 0.75);
  double mark = ease(phase(t, 0.7, 0.85));
  double shine = phase(t, 0.82, 1.0);
  if (fill > 0) {
    glow(cr, cx, cy, r * 0.3, r * 1.25, pal::brass.alpha(0.22 * fill));
    star8(cr, cx, cy, r, r * 0.74);
    cairo_pattern_t* p = linear(0, cy - r, 0, cy + r, {{0, pal::brasshi.alpha(fill)}, {0.5, pal::brass.alpha(fill)},
                                                     {1, pal::brasslo.alpha(fill)}});
    fill_with(cr, p);
    star8(cr, cx, cy, r * 0.86, r * 0.64);
    set_color(cr, pal::ebony.alpha(fill));
    cairo_fill(cr);
    circle(cr, cx, cy, r * 0.56);
    fill_with(cr, radial(cx, cy - r * 0.2, r * 0.05, r * 0.6, {{0, pal::wood2.alpha(fill)}, {1, pal::ebony2.alpha(fill)}}));
  }
  if (draw > 0) {
    // The outline is traced around, then stays as the star's edge.
    star8(cr, cx, cy, r, r * 0.74);
    // A length of about 7.39 r for the outline. The dash grows to it as draw goes to 1, and the
    // equally long gap keeps a second dash from starting. The inner ring, about 3.52 r, uses the
    // same dash and so closes earlier, near draw = 0.48.
    double perimeter = 16 * 2 * r * 0.74 * std::sin(M_PI / 16) * 1.6;
    double dash[2] = {perimeter * draw, perimeter};
    cairo_set_dash(cr, dash, 2, 0);
    set_color(cr, pal::brasshi);
    cairo_set_line_width(cr, r * 0.03);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    circle(cr, cx, cy, r * 0.56);
    cairo_set_dash(cr, dash, 2, 0);
    set_color(cr, pal::brass);
    cairo_set_line_width(cr, r * 0.02);
    cairo_stroke(cr);
    // The dash stays set on the context, so it is cleared to keep later strokes solid.
    cairo_set_dash(cr, nullptr, 0, 0);
  }
  if (keys > 0) {
    // Five ivory keys with three black ones, rising into place one by one.
    double kw = r * 0.16, kh = r * 0.5, x0 = cx - 2.5 * kw, y0 = cy - kh * 0.35;
    for (int i = 0; i < 5; ++i) {
      // Key i moves while keys goes from i/6 to (i + 1)/6: at 0.5 the first three are in place and
      // the fourth is about to start.
      double k = ease(std::clamp(keys * 6 - i, 0.0, 1.0));
      if (k <= 0) continue;
      Rect key{x0 + i * kw + 0.8, y0 + (1 - k) * r * 0.1, kw - 1.6, kh};
      rounded_rect(cr, key, 0, 0, kw * 0.18, kw * 0.18);
      fill_with(cr, linear(0, key.y, 0, key.bottom(), {{0, pal::ivory.alpha(k)}, {1, pal::ivory2.alpha(k)}}));
    }
    for (int i : {1, 2, 4}) {
      // This doesn't depend on i, so the black keys fade in together, without rising, from about
      // 0.58 to 0.75. They are drawn after the white ones to lie on top.
      double k = ease(std::clamp(keys * 6 - 3.5, 0.0, 1.0));
      if (k <= 0) continue;
      Rect bk{x0 + i * kw - kw * 0.32, y0, kw * 0.64, kh * 0.6};
      rounded_rect(cr, bk, 0, 0, 2, 2);
      set_color(cr, pal::ebony.alpha(k));
      cairo_fill(cr);
    }
  }
  if (mark > 0) {
    qt_mark(cr, cx + r * 0.34, cy - r * 0.36, r * 0.15 * (0.6 + 0.4 * mark), false);
  }
  // At exactly 1 the band is left out, so the finished emblem has no streak.
  if (shine > 0 && shine < 1) {
    cairo_save(cr);
    star8(cr, cx, cy, r, r * 0.74);
    cairo_clip(cr);
    // The band's centre travels from 1.4 r left of the middle to 1.4 r right of it, and the clip
    // keeps it inside the star.
    double sx = cx - r * 1.4 + shine * r * 2.8;
    cairo_pattern_t* p = linear(sx - r * 0.25, cy - r, sx + r * 0.25, cy + r,
                                {{0, Rgba{1, 1, 1, 0}}, {0.5, Rgba{1, 1, 0.9, 0.45}}, {1, Rgba{1, 1, 1, 0}}});
    cairo_rectangle(cr, cx - r, cy - r, 2 * r, 2 * r);
    fill_with(cr, p);
    cairo_restore(cr);
  }
}

void add_logo(Jobs& j, const Inputs&) {
  for (int f = 0; f < kFrames; ++f) {
    j.sprite("logo", f, kLogoW, kLogoH, [f](cairo_t* cr) { logo_frame(cr, f); });
  }
  j.sprite("splash_bg", 0, 1280, 720, [](cairo_t* cr) { backdrop(cr, layout::kScreen, 0.05); });
}

}  // namespace mk::art
