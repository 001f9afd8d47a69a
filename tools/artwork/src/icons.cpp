/*
 * Draws the artwork's icons with Cairo from a table that pairs each icon with a name and a drawing
 * function. draw_icon looks up the entry, maps a 24-unit grid onto the wanted centre and size,
 * sets colour and pen, and runs the function between a save and a restore, so a drawing may change
 * matrix, colour and line width without undoing it. Inside a drawing that state carries over from
 * one helper to the next, and y grows downwards. Some helpers only build a path for the caller to
 * paint, others paint it themselves.
 */
#include "icons.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "paint.h"

namespace mk::art {

namespace {

// Only adds the tilted ellipse to the path; the caller fills it. A unit circle is bent into shape
// by the matrix, and since Cairo fixes points as they are added, the shape outlives the restore.
void note_head(cairo_t* cr, double x, double y, double rx, double ry) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_rotate(cr, -0.45);
  cairo_scale(cr, rx, ry);
  // Without a new sub-path, the arc would be joined by a line to any point the path already has.
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
}

// An eighth note with its head at (x, y).
void eighth(cairo_t* cr, double x, double y, double s = 1) {
  note_head(cr, x, y, 3.2 * s, 2.3 * s);
  cairo_fill(cr);
  // This width stays set after the return, so a caller that strokes something next has to choose
  // its own.
  cairo_set_line_width(cr, 1.8 * s);
  cairo_move_to(cr, x + 2.6 * s, y - 0.6 * s);
  cairo_line_to(cr, x + 2.6 * s, y - 13 * s);
  // The flag continues from the top of the stem, so both are one stroke.
  cairo_curve_to(cr, x + 4 * s, y - 9 * s, x + 8 * s, y - 9 * s, x + 7 * s, y - 4 * s);
  cairo_stroke(cr);
}

// Keeps to the left of x = -1, which leaves the right side free for the sign or cross that callers
// add.
void speaker(cairo_t* cr) {
  cairo_move_to(cr, -10, -4);
  cairo_line_to(cr, -6, -4);
  cairo_line_to(cr, -1, -9);
  cairo_line_to(cr, -1, 9);
  cairo_line_to(cr, -6, 4);
  cairo_line_to(cr, -10, 4);
  cairo_close_path(cr);
  cairo_fill(cr);
}

// The tip lies 0.45 w beyond y and the ends 0.55 w behind it, so the height equals w. With y = -1,
// up and w = 7, the tip is at -4.15 and the ends are at 2.85.
void chevron(cairo_t* cr, double y, bool up, double w = 7) {
  double d = up ? -1 : 1;
  cairo_move_to(cr, -w, y - d * w * 0.55);
  cairo_line_to(cr, 0, y + d * w * 0.45);
  cairo_line_to(cr, w, y - d * w * 0.55);
  cairo_stroke(cr);
}

// Three bumps run clockwise from the bottom left; Cairo joins one arc to the next with a line, and
// closing the path draws the base. The last arc's end angle is below its start, so Cairo adds a
// full turn and goes round the right side.
void cloud(cairo_t* cr) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, -5, 3, 5, M_PI * 0.5, M_PI * 1.5);
  cairo_arc(cr, 0, -3, 6.5, M_PI * 1.1, M_PI * 1.9);
  cairo_arc(cr, 6, 2, 5, M_PI * 1.5, M_PI * 0.5);
  cairo_close_path(cr);
}

void page(cairo_t* cr) {
  cairo_move_to(cr, -7, -10);
  cairo_line_to(cr, 4, -10);
  cairo_line_to(cr, 8, -6);
  cairo_line_to(cr, 8, 10);
  cairo_line_to(cr, -7, 10);
  cairo_close_path(cr);
  cairo_stroke(cr);
  for (int i = 0; i < 4; ++i) {
    cairo_move_to(cr, -4, -4 + i * 3.2);
    cairo_line_to(cr, 5, -4 + i * 3.2);
  }
  // The width counts when the stroke is made, so setting it after the lines were added still makes
  // them thin.
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
  // Back to the width a drawing starts with, for whatever the caller strokes next.
  cairo_set_line_width(cr, 2);
}

// y0 is the tip and y1 the tail, so y0 must be the smaller. The head is 5 units high whatever the
// length of the shaft.
void arrow_up(cairo_t* cr, double y0, double y1) {
  cairo_move_to(cr, 0, y1);
  cairo_line_to(cr, 0, y0);
  cairo_stroke(cr);
  cairo_move_to(cr, -5, y0 + 5);
  cairo_line_to(cr, 0, y0);
  cairo_line_to(cr, 5, y0 + 5);
  cairo_stroke(cr);
}

// Path only, so the outlined and the filled heart share one shape. The second pair of curves
// mirrors the first; change both together.
void heart_path(cairo_t* cr) {
  cairo_move_to(cr, 0, 9);
  cairo_curve_to(cr, -4, 5.5, -11, 1, -11, -4);
  cairo_curve_to(cr, -11, -9, -5, -11, 0, -5.5);
  cairo_curve_to(cr, 5, -11, 11, -9, 11, -4);
  cairo_curve_to(cr, 11, 1, 4, 5.5, 0, 9);
  cairo_close_path(cr);
}

}  // namespace

// Paints the sign in the current colour, not just its path. (x, y) is the foot of the stem and h
// its height; the shape is designed 24 high, so h = 22 scales it and its pen by about 0.92.
void half_flat_path(cairo_t* cr, double x, double y, double h) {
  // A flat drawn as a bowl on a stem, plus the slash that marks the quarter
  // tone, in the proportions of the engraved sign.
  double s = h / 24;
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, s, s);
  // Set here so that the ends are round whatever cap the caller uses.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, 2.6);
  cairo_move_to(cr, 0, 0);
  cairo_line_to(cr, 0, -24);
  cairo_stroke(cr);
  // The outer curve climbs from the foot to the stem and the inner one returns below it, so the
  // fill is a band of varying thickness and the middle of the bowl stays open.
  cairo_move_to(cr, 0, 0);
  cairo_curve_to(cr, 6, -3, 11.5, -7.5, 10, -11.5);
  cairo_curve_to(cr, 8.5, -15, 3.5, -13.5, 0, -9.5);
  cairo_line_to(cr, 0, -6.8);
  cairo_curve_to(cr, 3, -10, 6.5, -10.8, 7.2, -9.6);
  cairo_curve_to(cr, 7.8, -8, 4, -3.5, 0, -2.6);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_set_line_width(cr, 2.4);
  // The slash crosses the stem at y = -16, above the bowl.
  cairo_move_to(cr, -5.5, -13.5);
  cairo_line_to(cr, 5.5, -18.5);
  cairo_stroke(cr);
  cairo_restore(cr);
}

namespace {

// ---- drawings that two icons share, told apart by a flag ----

// Three text lines; the songs icon's lines are short, with a note beside them.
void text_lines(cairo_t* cr, bool with_note) {
  for (int i = 0; i < 3; ++i) {
    cairo_move_to(cr, -10, -7 + i * 6);
    // With the note, a line ends at 1 and its round cap at 2, just short of the note's head, which
    // begins near 2.4.
    cairo_line_to(cr, with_note ? 1 : 10, -7 + i * 6);
  }
  cairo_stroke(cr);
  if (with_note) eighth(cr, 5, 8, 0.85);
}

void darbuka(cairo_t* cr) {
  // A darbuka: goblet body, skin on top.
  cairo_new_sub_path(cr);
  cairo_move_to(cr, -9, -7);
  cairo_curve_to(cr, -9, 0, -3, -1, -3, 3);
  cairo_curve_to(cr, -3, 6, -6, 8, -6, 11);
  cairo_line_to(cr, 6, 11);
  cairo_curve_to(cr, 6, 8, 3, 6, 3, 3);
  cairo_curve_to(cr, 3, -1, 9, 0, 9, -7);
  cairo_close_path(cr);
  cairo_fill(cr);
  // The skin is a unit circle flattened to 9 by 2.6; it overlaps the top of the body, so the two
  // fills join.
  cairo_save(cr);
  cairo_translate(cr, 0, -7);
  cairo_scale(cr, 9, 2.6);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
  cairo_fill(cr);
  // Translucent black darkens the body in any icon colour. The source stays black afterwards, so
  // anything in the icon's colour has to be drawn before this.
  cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
  cairo_set_line_width(cr, 1.2);
  cairo_move_to(cr, -7.5, -3.5);
  cairo_line_to(cr, 7.5, -3.5);
  cairo_stroke(cr);
}

// A speaker with a minus, or a plus.
void speaker_sign(cairo_t* cr, bool plus) {
  // Speaker and sign together reach from -10 to 12; the shift brings them to -12 to 10, inside the
  // grid. draw_icon's restore takes it back.
  cairo_translate(cr, -2, 0);
  speaker(cr);
  cairo_set_line_width(cr, 2.4);
  cairo_move_to(cr, 4, 0);
  cairo_line_to(cr, 12, 0);
  if (plus) {
    cairo_move_to(cr, 8, -4);
    cairo_line_to(cr, 8, 4);
  }
  cairo_stroke(cr);
}

// An arrow pointing left; mirrored, right.
void arrow(cairo_t* cr, bool right) {
  // Flipping x turns the same strokes around; the tip at -9 lands at 9.
  if (right) cairo_scale(cr, -1, 1);
  cairo_set_line_width(cr, 2.4);
  cairo_move_to(cr, 10, 0);
  cairo_line_to(cr, -9, 0);
  cairo_stroke(cr);
  cairo_move_to(cr, -2, -7);
  cairo_line_to(cr, -9, 0);
  cairo_line_to(cr, -2, 7);
  cairo_stroke(cr);
}

// A bar at the top with one chevron up under it, or two.
void to_top(cairo_t* cr, bool two) {
  cairo_set_line_width(cr, 2.4);
  cairo_move_to(cr, -9, -9);
  cairo_line_to(cr, 9, -9);
  cairo_stroke(cr);
  chevron(cr, -1, true);
  // The step of 7 equals the height of a chevron, so the second tip is level with the ends of the
  // first, at 2.85.
  if (two) chevron(cr, 6, true);
}

// A bar at the bottom with one chevron down over it, or two.
void to_bottom(cairo_t* cr, bool two) {
  cairo_set_line_width(cr, 2.4);
  cairo_move_to(cr, -9, 9);
  cairo_line_to(cr, 9, 9);
  cairo_stroke(cr);
  chevron(cr, 1, false);
  // to_top upside down: the same distances with the sign of y changed.
  if (two) chevron(cr, -6, false);
}

// A large chevron pointing left; mirrored, right.
void pointer(cairo_t* cr, bool right) {
  if (right) cairo_scale(cr, -1, 1);
  cairo_set_line_width(cr, 3);
  cairo_move_to(cr, 4, -10);
  cairo_line_to(cr, -5, 0);
  cairo_line_to(cr, 4, 10);
  cairo_stroke(cr);
}

void plus_minus(cairo_t* cr, bool plus) {
  cairo_set_line_width(cr, 3);
  cairo_move_to(cr, -8, 0);
  cairo_line_to(cr, 8, 0);
  if (plus) {
    // Both bars go into one stroke, so a translucent colour is not laid on twice where they cross.
    cairo_move_to(cr, 0, -8);
    cairo_line_to(cr, 0, 8);
  }
  cairo_stroke(cr);
}

// A metronome with a minus, or a plus.
void metronome(cairo_t* cr, bool plus) {
  cairo_move_to(cr, -9, 10);
  cairo_line_to(cr, -4, -10);
  cairo_line_to(cr, 2, -10);
  cairo_line_to(cr, 7, 10);
  cairo_close_path(cr);
  cairo_stroke(cr);
  // The pendulum leans right and pokes out of the case; the sign stands in the free corner above
  // it.
  cairo_move_to(cr, -1, 6);
  cairo_line_to(cr, 5, -7);
  cairo_stroke(cr);
  cairo_set_line_width(cr, 2.4);
  cairo_move_to(cr, 6, -9);
  cairo_line_to(cr, 12, -9);
  if (plus) {
    cairo_move_to(cr, 9, -12);
    cairo_line_to(cr, 9, -6);
  }
  cairo_stroke(cr);
}

// ---- the icons ----

// One icon: its name and its drawing, on the 24 x 24 grid centred on the
// origin, with the colour set, a line width of 2 and round caps and joins.
struct IconDrawing {
  // Repeats the entry's position in the table so that the compiler can check the order below.
  Icon icon;
  const char* name;
  // Lambdas without captures convert to this plain pointer, which lets the table be constexpr. The
  // colour is already the source; it is passed for drawings that vary its opacity or hand it to
  // draw_text.
  void (*draw)(cairo_t* cr, const Rgba& color);
};

// In the order of the enum: an icon's entry is found by its number.
constexpr IconDrawing kIcons[] = {
    {Icon::play, "play",
     [](cairo_t* cr, const Rgba&) {
       // The triangle sits right of centre because its weight is at the left: the mean of -6, 11
       // and -6 is about -0.3, so it looks centred.
       cairo_move_to(cr, -6, -10);
       cairo_line_to(cr, 11, 0);
       cairo_line_to(cr, -6, 10);
       cairo_close_path(cr);
       cairo_fill(cr);
     }},
    {Icon::pause, "pause",
     [](cairo_t* cr, const Rgba&) {
       // Rectangles are x, y, width and height: the bars cover -8 to -2.5 and 2.5 to 8, even about
       // the middle.
       rounded_rect(cr, {-8, -10, 5.5, 20}, 1.2);
       rounded_rect(cr, {2.5, -10, 5.5, 20}, 1.2);
       cairo_fill(cr);
     }},
    {Icon::stop, "stop",
     [](cairo_t* cr, const Rgba&) {
       rounded_rect(cr, {-8.5, -8.5, 17, 17}, 2);
       cairo_fill(cr);
     }},
    {Icon::record, "record",
     [](cairo_t* cr, const Rgba&) {
       circle(cr, 0, 0, 9);
       cairo_fill(cr);
     }},
    {Icon::save, "save",
     [](cairo_t* cr, const Rgba&) {
       // A tray with an arrow going in.
       cairo_move_to(cr, -10, 3);
       cairo_line_to(cr, -10, 10);
       cairo_line_to(cr, 10, 10);
       cairo_line_to(cr, 10, 3);
       cairo_stroke(cr);
       // Written out because arrow_up puts its head strokes below the tip and cannot point down.
       cairo_move_to(cr, 0, -11);
       cairo_line_to(cr, 0, 4);
       cairo_stroke(cr);
       cairo_move_to(cr, -6, -2);
       cairo_line_to(cr, 0, 4);
       cairo_line_to(cr, 6, -2);
       cairo_stroke(cr);
     }},
    {Icon::songs, "songs", [](cairo_t* cr, const Rgba&) { text_lines(cr, true); }},
    {Icon::library, "library",
     [](cairo_t* cr, const Rgba&) {
       // Books on a shelf.
       rounded_rect(cr, {-10, -8, 5, 17}, 0.8);
       rounded_rect(cr, {-4, -10, 5, 19}, 0.8);
       cairo_stroke(cr);
       // The leaning book is built around its own centre, then turned and moved; its outline keeps
       // the slant after the restore.
       cairo_save(cr);
       cairo_translate(cr, 6, 0);
       cairo_rotate(cr, 0.3);
       rounded_rect(cr, {-2.5, -9, 5, 18}, 0.8);
       cairo_restore(cr);
       cairo_stroke(cr);
       cairo_move_to(cr, -12, 10.5);
       cairo_line_to(cr, 12, 10.5);
       cairo_stroke(cr);
     }},
    {Icon::online, "online",
     [](cairo_t* cr, const Rgba&) {
       cloud(cr);
       cairo_stroke(cr);
       // The scale holds through the note's stroke, so its pen shrinks too, from 1.8 to about 1.1.
       cairo_save(cr);
       cairo_scale(cr, 0.62, 0.62);
       eighth(cr, -1.5, 7);
       cairo_restore(cr);
     }},
    {Icon::notation, "notation",
     [](cairo_t* cr, const Rgba&) {
       cairo_set_line_width(cr, 1.1);
       // Staff lines at -8, -4, 0, 4 and 8: the first note's head sits on the line at 4, the
       // second in the space between -4 and 0.
       for (int i = 0; i < 5; ++i) {
         cairo_move_to(cr, -12, -8 + i * 4);
         cairo_line_to(cr, 12, -8 + i * 4);
       }
       cairo_stroke(cr);
       eighth(cr, -3, 4, 0.95);
       note_head(cr, 6, -2, 3.0, 2.2);
       cairo_fill(cr);
       // eighth left a pen of 1.71 behind; the second note gets its own stem and no flag.
       cairo_set_line_width(cr, 1.8);
       cairo_move_to(cr, 8.4, -2.6);
       cairo_line_to(cr, 8.4, -14);
       cairo_stroke(cr);
     }},
    {Icon::sheet, "sheet", [](cairo_t* cr, const Rgba&) { page(cr); }},
    {Icon::training, "training",
     [](cairo_t* cr, const Rgba&) {
       // Falling bars onto a row of keys.
       rounded_rect(cr, {-9, -11, 4, 9}, 1);
       rounded_rect(cr, {-1, -7, 4, 6}, 1);
       rounded_rect(cr, {6, -12, 4, 12}, 1);
       cairo_fill(cr);
       cairo_set_line_width(cr, 1.6);
       rounded_rect(cr, {-11, 3, 22, 8}, 1);
       // Dividers at -3.7 and 3.7 split the 22 units into three nearly equal keys.
       cairo_move_to(cr, -3.7, 3);
       cairo_line_to(cr, -3.7, 11);
       cairo_move_to(cr, 3.7, 3);
       cairo_line_to(cr, 3.7, 11);
       cairo_stroke(cr);
     }},
    {Icon::mic, "mic",
     [](cairo_t* cr, const Rgba&) {
       // A corner radius of half the width makes the ends full half circles.
       rounded_rect(cr, {-4.5, -12, 9, 15}, 4.5);
       cairo_fill(cr);
       cairo_new_sub_path(cr);
       // Angles grow clockwise on screen, so this arc passes below the capsule. Its lowest point
       // is -2 + 8 = 6, where the stand begins.
       cairo_arc(cr, 0, -2, 8, 0.05 * M_PI, 0.95 * M_PI);
       cairo_stroke(cr);
       cairo_move_to(cr, 0, 6);
       cairo_line_to(cr, 0, 11);
       cairo_move_to(cr, -5, 11);
       cairo_line_to(cr, 5, 11);
       cairo_stroke(cr);
     }},
    {Icon::instrument, "instrument",
     [](cairo_t* cr, const Rgba&) {
       // A lute: pear body, rosette, bent-back peg box.
       cairo_save(cr);
       // A negative angle leans the upright lute to the left, neck first.
       cairo_rotate(cr, -0.6);
       cairo_new_sub_path(cr);
       cairo_move_to(cr, 0, -2);
       cairo_curve_to(cr, 7, -2, 9, 5, 7, 9);
       cairo_curve_to(cr, 5, 13, -5, 13, -7, 9);
       cairo_curve_to(cr, -9, 5, -7, -2, 0, -2);
       cairo_close_path(cr);
       cairo_fill(cr);
       cairo_set_line_width(cr, 2.6);
       cairo_move_to(cr, 0, -1);
       cairo_line_to(cr, 0, -11);
       cairo_line_to(cr, -3, -13);
       cairo_stroke(cr);
       // The rosette only darkens the body beneath it, so it must follow the fill.
       cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
       circle(cr, 0, 5, 2.2);
       cairo_fill(cr);
       cairo_restore(cr);
     }},
    {Icon::maqam, "maqam",
     [](cairo_t* cr, const Rgba& color) {
       set_color(cr, color);
       // The foot at 10 and a height of 22 put the top of the stem at -12, the edge of the grid.
       half_flat_path(cr, -3, 10, 22);
       cairo_set_line_width(cr, 1.4);
       cairo_move_to(cr, 5, -6);
       cairo_line_to(cr, 12, -6);
       cairo_move_to(cr, 5, 0);
       cairo_line_to(cr, 12, 0);
       cairo_move_to(cr, 5, 6);
       cairo_line_to(cr, 12, 6);
       cairo_stroke(cr);
     }},
    {Icon::rhythm, "rhythm", [](cairo_t* cr, const Rgba&) { darbuka(cr); }},
    {Icon::echo, "echo",
     [](cairo_t* cr, const Rgba& color) {
       circle(cr, -8, 0, 2.6);
       cairo_fill(cr);
       for (int i = 0; i < 3; ++i) {
         cairo_new_sub_path(cr);
         cairo_arc(cr, -8, 0, 6 + i * 5, -0.3 * M_PI, 0.3 * M_PI);
         // The waves have radii 6, 11 and 16 and fade to 1, 0.72 and 0.44 of the icon's own
         // opacity. Each needs its own stroke, because a stroke has one colour.
         set_color(cr, color.alpha(color.a * (1 - i * 0.28)));
         cairo_stroke(cr);
       }
     }},
    {Icon::octave, "octave",
     [](cairo_t* cr, const Rgba& color) {
       draw_text(cr, {"8", {-12, -13, 13, 22}, 17, true, color, Align::center, VAlign::middle, false});
       draw_text(cr, {"va", {-1, -4, 13, 13}, 9, true, color, Align::left, VAlign::middle, false});
       arrow_up(cr, -11, -4);
     }},
    {Icon::dual, "dual",
     [](cairo_t* cr, const Rgba&) {
       eighth(cr, -6, 7, 0.9);
       eighth(cr, 3, 4, 0.9);
     }},
    {Icon::vibrato, "vibrato",
     [](cairo_t* cr, const Rgba&) {
       cairo_set_line_width(cr, 2.4);
       cairo_move_to(cr, -12, 0);
       // Half-unit steps make the polyline look smooth. Across 24 units the angle runs through
       // 18.7 radians, about three waves, and 0.5 is exact in binary, so the last point falls on
       // 12.
       for (double x = -12; x <= 12; x += 0.5) cairo_line_to(cr, x, -5 * std::sin(x * 0.78));
       cairo_stroke(cr);
     }},
    {Icon::labels, "labels",
     [](cairo_t* cr, const Rgba& color) {
       draw_text(cr, {"Do", {-12, -11, 24, 14}, 12, true, color, Align::center, VAlign::middle, false});
       draw_text(cr, {"C", {-12, 1, 24, 11}, 10, true, color.alpha(color.a * 0.75), Align::center,
                      VAlign::middle, false});
     }},
    {Icon::volume_up, "volume_up", [](cairo_t* cr, const Rgba&) { speaker_sign(cr, true); }},
    {Icon::volume_down, "volume_down", [](cairo_t* cr, const Rgba&) { speaker_sign(cr, false); }},
    {Icon::back, "back", [](cairo_t* cr, const Rgba&) { arrow(cr, false); }},
    {Icon::forward, "forward", [](cairo_t* cr, const Rgba&) { arrow(cr, true); }},
    {Icon::home, "home", [](cairo_t* cr, const Rgba&) { to_top(cr, true); }},
    {Icon::up1, "up1",
     [](cairo_t* cr, const Rgba&) {
       cairo_set_line_width(cr, 2.6);
       chevron(cr, 1, true, 8);
     }},
    {Icon::up10, "up10",
     [](cairo_t* cr, const Rgba&) {
       cairo_set_line_width(cr, 2.4);
       // The chevrons are 8 high but 7 apart, so one nests slightly into the other.
       chevron(cr, -3, true, 8);
       chevron(cr, 4, true, 8);
     }},
    {Icon::down1, "down1",
     [](cairo_t* cr, const Rgba&) {
       cairo_set_line_width(cr, 2.6);
       chevron(cr, -1, false, 8);
     }},
    {Icon::down10, "down10",
     [](cairo_t* cr, const Rgba&) {
       cairo_set_line_width(cr, 2.4);
       // The offsets of up10 with their signs changed, which makes the two icons mirror images.
       chevron(cr, -4, false, 8);
       chevron(cr, 3, false, 8);
     }},
    {Icon::end, "end", [](cairo_t* cr, const Rgba&) { to_bottom(cr, true); }},
    {Icon::search, "search",
     [](cairo_t* cr, const Rgba&) {
       cairo_set_line_width(cr, 2.4);
       circle(cr, -2.5, -2.5, 7);
       cairo_stroke(cr);
       cairo_set_line_width(cr, 3.2);
       // The rim crosses the diagonal near 2.45, so the thicker handle starting at 3 touches it
       // without entering the lens.
       cairo_move_to(cr, 3, 3);
       cairo_line_to(cr, 10, 10);
       cairo_stroke(cr);
     }},
    {Icon::update, "update",
     [](cairo_t* cr, const Rgba&) {
       cairo_set_line_width(cr, 2.4);
       cairo_new_sub_path(cr);
       // Each arc spans 0.9 of a half turn, leaving two gaps of 0.1 for the arrowheads. The second
       // arc and head are the first turned by half a circle, so an edit to one needs its opposite
       // in the other.
       cairo_arc(cr, 0, 0, 8.5, -0.1 * M_PI, 0.8 * M_PI);
       cairo_stroke(cr);
       cairo_new_sub_path(cr);
       cairo_arc(cr, 0, 0, 8.5, 0.9 * M_PI, 1.8 * M_PI);
       cairo_stroke(cr);
       cairo_move_to(cr, 8.5, -7);
       cairo_line_to(cr, 8, -2.2);
       cairo_line_to(cr, 3.5, -3.5);
       cairo_stroke(cr);
       cairo_move_to(cr, -8.5, 7);
       cairo_line_to(cr, -8, 2.2);
       cairo_line_to(cr, -3.5, 3.5);
       cairo_stroke(cr);
     }},
    {Icon::upload, "upload",
     [](cairo_t* cr, const Rgba&) {
       cloud(cr);
       cairo_stroke(cr);
       cairo_set_line_width(cr, 2.2);
       arrow_up(cr, -3, 7);
     }},
    {Icon::globe, "globe",
     [](cairo_t* cr, const Rgba&) {
       circle(cr, 0, 0, 10);
       cairo_stroke(cr);
       // Squeezing the circle to 0.45 gives the meridians. The restore comes before the stroke so
       // that the pen is not squeezed with it.
       cairo_save(cr);
       cairo_scale(cr, 0.45, 1);
       circle(cr, 0, 0, 10);
       cairo_restore(cr);
       cairo_set_line_width(cr, 1.5);
       cairo_stroke(cr);
       cairo_move_to(cr, -10, 0);
       cairo_line_to(cr, 10, 0);
       // At a height of 5 the circle is 8.66 wide to either side, so 8.5 keeps the parallels
       // inside it.
       cairo_move_to(cr, -8.5, -5);
       cairo_line_to(cr, 8.5, -5);
       cairo_move_to(cr, -8.5, 5);
       cairo_line_to(cr, 8.5, 5);
       cairo_stroke(cr);
     }},
    {Icon::scale, "scale",
     [](cairo_t* cr, const Rgba&) {
       // Steps of a scale rising.
       for (int i = 0; i < 5; ++i) {
         // What the top gains the height gains too, so the bars share a base at 12: the first runs
         // from 9, the last from -7.8.
         rounded_rect(cr, {-11 + i * 4.6, 9 - i * 4.2, 3.6, 3 + i * 4.2}, 0.8);
       }
       cairo_fill(cr);
     }},
    {Icon::heart, "heart",
     [](cairo_t* cr, const Rgba&) {
       heart_path(cr);
       cairo_set_line_width(cr, 2.2);
       cairo_stroke(cr);
     }},
    {Icon::heart_filled, "heart_filled",
     [](cairo_t* cr, const Rgba&) {
       heart_path(cr);
       cairo_fill(cr);
     }},
    {Icon::chevron_left, "chevron_left", [](cairo_t* cr, const Rgba&) { pointer(cr, false); }},
    {Icon::chevron_right, "chevron_right", [](cairo_t* cr, const Rgba&) { pointer(cr, true); }},
    {Icon::stop_all, "stop_all",
     [](cairo_t* cr, const Rgba&) {
       // Shifted like speaker_sign, since the cross takes the same space as its sign.
       cairo_translate(cr, -2, 0);
       speaker(cr);
       cairo_set_line_width(cr, 2.4);
       cairo_move_to(cr, 4, -5);
       cairo_line_to(cr, 12, 5);
       cairo_move_to(cr, 12, -5);
       cairo_line_to(cr, 4, 5);
       cairo_stroke(cr);
     }},
    {Icon::share, "share",
     [](cairo_t* cr, const Rgba&) {
       circle(cr, 7, -7, 3.4);
       circle(cr, -7, 0, 3.4);
       circle(cr, 7, 7, 3.4);
       cairo_fill(cr);
       // One open line through the centres, from upper right to left to lower right; its ends
       // disappear under the dots.
       cairo_move_to(cr, 7, -7);
       cairo_line_to(cr, -7, 0);
       cairo_line_to(cr, 7, 7);
       cairo_stroke(cr);
     }},
    {Icon::plus, "plus", [](cairo_t* cr, const Rgba&) { plus_minus(cr, true); }},
    {Icon::minus, "minus", [](cairo_t* cr, const Rgba&) { plus_minus(cr, false); }},
    {Icon::trash, "trash",
     [](cairo_t* cr, const Rgba&) {
       cairo_move_to(cr, -10, -7);
       cairo_line_to(cr, 10, -7);
       cairo_move_to(cr, -3, -7);
       cairo_line_to(cr, -3, -10);
       cairo_line_to(cr, 3, -10);
       cairo_line_to(cr, 3, -7);
       cairo_stroke(cr);
       cairo_move_to(cr, -7.5, -4);
       cairo_line_to(cr, -6, 10);
       cairo_line_to(cr, 6, 10);
       cairo_line_to(cr, 7.5, -4);
       cairo_stroke(cr);
       cairo_set_line_width(cr, 1.4);
       cairo_move_to(cr, -2.5, -1);
       cairo_line_to(cr, -2, 7);
       cairo_move_to(cr, 2.5, -1);
       cairo_line_to(cr, 2, 7);
       cairo_stroke(cr);
     }},
    {Icon::hand, "hand",
     [](cairo_t* cr, const Rgba&) {
       // A pointing finger on a key.
       rounded_rect(cr, {-3, -12, 6, 14}, 3);
       cairo_fill(cr);
       // The fist starts at -2 and the finger ends at 2, so they overlap and read as one hand.
       rounded_rect(cr, {-8, -2, 16, 11}, 4);
       cairo_fill(cr);
       cairo_set_line_width(cr, 1.6);
       cairo_move_to(cr, -11, 11.5);
       cairo_line_to(cr, 11, 11.5);
       cairo_stroke(cr);
     }},
    {Icon::auto_play, "auto_play",
     [](cairo_t* cr, const Rgba& color) {
       draw_text(cr, {"A", {-12, -12, 24, 24}, 19, true, color, Align::center, VAlign::middle, false});
     }},
    {Icon::top, "top", [](cairo_t* cr, const Rgba&) { to_top(cr, false); }},
    {Icon::bottom, "bottom", [](cairo_t* cr, const Rgba&) { to_bottom(cr, false); }},
    {Icon::note, "note", [](cairo_t* cr, const Rgba&) { eighth(cr, -2, 7, 1.15); }},
    {Icon::check, "check",
     [](cairo_t* cr, const Rgba&) {
       cairo_set_line_width(cr, 3);
       cairo_move_to(cr, -9, 0);
       cairo_line_to(cr, -3, 7);
       cairo_line_to(cr, 10, -7);
       cairo_stroke(cr);
     }},
    {Icon::close, "close",
     [](cairo_t* cr, const Rgba&) {
       cairo_set_line_width(cr, 3);
       cairo_move_to(cr, -8, -8);
       cairo_line_to(cr, 8, 8);
       cairo_move_to(cr, 8, -8);
       cairo_line_to(cr, -8, 8);
       cairo_stroke(cr);
     }},
    {Icon::speed_up, "speed_up", [](cairo_t* cr, const Rgba&) { metronome(cr, true); }},
    {Icon::speed_down, "speed_down", [](cairo_t* cr, const Rgba&) { metronome(cr, false); }},
    {Icon::list, "list", [](cairo_t* cr, const Rgba&) { text_lines(cr, false); }},
    {Icon::sheet_cloud, "sheet_cloud",
     [](cairo_t* cr, const Rgba&) {
       page(cr);
       cairo_save(cr);
       // The small cloud is filled, not outlined, so that it stands out as a badge on the lower
       // right of the page.
       cairo_translate(cr, 6, 6);
       cairo_scale(cr, 0.45, 0.45);
       cloud(cr);
       cairo_fill(cr);
       cairo_restore(cr);
     }},
    {Icon::sheet_done, "sheet_done",
     [](cairo_t* cr, const Rgba&) {
       page(cr);
       circle(cr, 6, 6, 6);
       cairo_fill(cr);
       // The tick is dark because it lies on a disc already filled with the icon's colour, where
       // that colour would not show.
       cairo_set_source_rgba(cr, 0, 0, 0, 0.85);
       cairo_set_line_width(cr, 1.8);
       cairo_move_to(cr, 3, 6);
       cairo_line_to(cr, 5.2, 8.2);
       cairo_line_to(cr, 9, 3.8);
       cairo_stroke(cr);
     }},
    {Icon::link, "link",
     [](cairo_t* cr, const Rgba&) {
       cairo_set_line_width(cr, 2.4);
       cairo_save(cr);
       // The two links are laid out level, overlapping from -1 to 1, and the turn by an eighth of
       // a circle raises their right end.
       cairo_rotate(cr, -M_PI / 4);
       rounded_rect(cr, {-11, -4, 12, 8}, 4);
       rounded_rect(cr, {-1, -4, 12, 8}, 4);
       cairo_restore(cr);
       cairo_stroke(cr);
     }},
    {Icon::shield, "shield",
     [](cairo_t* cr, const Rgba&) {
       cairo_move_to(cr, 0, -11);
       cairo_line_to(cr, 9, -7);
       cairo_curve_to(cr, 9, 3, 5, 8, 0, 11);
       cairo_curve_to(cr, -5, 8, -9, 3, -9, -7);
       cairo_close_path(cr);
       cairo_stroke(cr);
       cairo_move_to(cr, -4, 0);
       cairo_line_to(cr, -1, 3.5);
       cairo_line_to(cr, 5, -3.5);
       cairo_stroke(cr);
     }},
    {Icon::tuner, "tuner",
     [](cairo_t* cr, const Rgba&) {
       cairo_set_line_width(cr, 2.2);
       cairo_new_sub_path(cr);
       // Passes over the top of a circle around the needle's pivot (0, 6), 63 degrees to either
       // side of upright.
       cairo_arc(cr, 0, 6, 13, 1.15 * M_PI, 1.85 * M_PI);
       cairo_stroke(cr);
       for (int i = -3; i <= 3; ++i) {
         // Straight up is -90 degrees and a step is 20.4, so the outer ticks stand 61.2 degrees
         // off, just within the arc.
         double a = -M_PI / 2 + i * 0.17 * M_PI / 1.5;
         cairo_move_to(cr, 13 * std::cos(a), 6 + 13 * std::sin(a));
         cairo_line_to(cr, 10 * std::cos(a), 6 + 10 * std::sin(a));
       }
       cairo_set_line_width(cr, 1.4);
       cairo_stroke(cr);
       cairo_set_line_width(cr, 2.4);
       // The needle is about 11.4 long, so its tip ends among the ticks, which reach from 10 to
       // 13.
       cairo_move_to(cr, 0, 6);
       cairo_line_to(cr, 3, -5);
       cairo_stroke(cr);
       circle(cr, 0, 6, 2.5);
       cairo_fill(cr);
     }},
    {Icon::drum, "drum", [](cairo_t* cr, const Rgba&) { darbuka(cr); }},
};

// Runs at compile time: with two entries swapped, the number of the first no longer equals its
// index and the build stops.
constexpr bool in_enum_order() {
  for (std::size_t i = 0; i < std::size(kIcons); ++i)
    if (static_cast<std::size_t>(kIcons[i].icon) != i) return false;
  return true;
}
// Together the two checks let a lookup use the icon's number as an index. A new icon needs its
// entry at the matching place and the count raised.
static_assert(static_cast<int>(std::size(kIcons)) == kIconCount, "every icon has one drawing");
static_assert(in_enum_order(), "the table lists the icons in the order of the enum");

// A value outside the table, such as one cast from a bad number, ends the program with a message.
// A negative number becomes a huge unsigned one, so the upper bound catches it too.
const IconDrawing& entry(Icon icon) {
  const auto i = static_cast<std::size_t>(icon);
  if (i >= std::size(kIcons)) {
    std::fprintf(stderr, "artwork: no icon numbered %zu\n", i);
    std::abort();
  }
  return kIcons[i];
}

}  // namespace

const char* icon_name(Icon icon) { return entry(icon).name; }

// (cx, cy) is the centre, not a corner, and size the side of the square. The pen scales along: at
// size 48 a width of 2 comes out as 4.
void draw_icon(cairo_t* cr, Icon icon, double cx, double cy, double size, const Rgba& color) {
  // Looked up before the save, so a bad icon stops the program before the context is touched.
  const IconDrawing& e = entry(icon);
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, size / 24, size / 24);
  set_color(cr, color);
  cairo_set_line_width(cr, 2);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  e.draw(cr, color);
  cairo_restore(cr);
}

}  // namespace mk::art
