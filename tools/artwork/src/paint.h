// Drawing helpers shared by every picture: shapes, gradients, shadows, the
// panel materials of the palette, and text through Pango (so Arabic is shaped
// and ordered by the text engine, never by hand).
#pragma once

#include <cairo.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "canvas.h"
#include "color.h"

namespace mk::art {

void set_color(cairo_t* cr, const Rgba& c);

// Paths.
void rounded_rect(cairo_t* cr, const Rect& r, double radius);
void rounded_rect(cairo_t* cr, const Rect& r, double tl, double tr, double br, double bl);
void circle(cairo_t* cr, double cx, double cy, double radius);

// A gradient from (x0, y0) to (x1, y1) with colour stops at offsets 0..1.
// The caller owns the returned pattern.
cairo_pattern_t* linear(double x0, double y0, double x1, double y1,
                        std::initializer_list<std::pair<double, Rgba>> stops);
cairo_pattern_t* radial(double cx, double cy, double r0, double r1,
                        std::initializer_list<std::pair<double, Rgba>> stops);
// Fills the current path with the pattern and destroys the pattern.
void fill_with(cairo_t* cr, cairo_pattern_t* p, bool preserve = false);

void fill_rrect(cairo_t* cr, const Rect& r, double radius, const Rgba& c);
void vgrad_rrect(cairo_t* cr, const Rect& r, double radius, const Rgba& top, const Rgba& bottom);
void stroke_rrect(cairo_t* cr, const Rect& r, double radius, const Rgba& c, double width);

// A soft shadow under a rounded rectangle (stacked translucent rings).
void soft_shadow(cairo_t* cr, const Rect& r, double radius, double blur, const Rgba& c,
                 double dx = 0, double dy = 3);
// A soft round glow.
void glow(cairo_t* cr, double cx, double cy, double r0, double r1, const Rgba& c);

// Materials.
void wood_panel(cairo_t* cr, const Rect& r, double radius, unsigned seed, double shade = 0);
void ebony_fill(cairo_t* cr, const Rect& r);
// A brass frame stroke around r (bevelled look).
void brass_frame(cairo_t* cr, const Rect& r, double radius, double width = 2.5);
cairo_pattern_t* brass_pattern(const Rect& r);
// A recessed dark glass window with a thin brass edge.
void glass_window(cairo_t* cr, const Rect& r, double radius);
// Faint eight-pointed-star lattice (the arabesque of the panels).
void arabesque(cairo_t* cr, const Rect& r, double cell, const Rgba& c, double line = 0.8);
void star8(cairo_t* cr, double cx, double cy, double r_out, double r_in, double rot = 0);

// Text.
enum class Align { left, center, right };
enum class VAlign { top, middle, bottom };

struct TextSpec {
  std::string text;
  Rect box;
  double size = 24;          // font size in layout units
  bool bold = false;
  Rgba color = pal::cream;
  Align align = Align::center;
  VAlign valign = VAlign::middle;
  bool fit = true;           // shrink until the text fits the box width
  bool wrap = false;         // break into lines at the box width
  bool shadow = false;       // a soft dark shadow under the text
  bool emboss = false;       // a light edge under, a dark edge over (printed)
  std::string family;        // empty: the house face
  double letter_spacing = 0; // in layout units
  bool markup = false;       // text is Pango markup
};

// A note name ("Mi𝄳", "Sib") as markup with its accidental drawn large
// enough to read next to the letters.
std::string note_markup(const std::string& name);

// Draws text and returns its drawn width in layout units.
double draw_text(cairo_t* cr, const TextSpec& t);
// Width and height the text takes at that size (single line).
std::pair<double, double> measure_text(cairo_t* cr, const std::string& text, double size, bool bold,
                                       const std::string& family = {});

// The house face: Noto Sans for Latin, Noto Sans Arabic for Arabic.
extern const char* const kFace;

}  // namespace mk::art
