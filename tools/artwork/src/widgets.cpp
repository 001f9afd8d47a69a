/*
 * Paints the recurring parts of the sprites with cairo as stacks of layers, from back to front:
 * shadow, rim or body, face, sheen, outline. The two rectangular button functions draw a plate and
 * then repeat its inset and shift to find the face, so those numbers must change together. The
 * look of a part follows from its arguments alone, and nothing is kept between calls except what
 * stays set in the cairo context. Clips sit between cairo_save and cairo_restore so that they
 * don't cut later layers.
 */
#include "widgets.h"

#include <cmath>

namespace mk::art {

void backdrop(cairo_t* cr, const Rect& r, double pattern_alpha) {
  ebony_fill(cr, r);
  arabesque(cr, r, 64, pal::brass.alpha(pattern_alpha), 0.8);
  // Vignette.
  cairo_rectangle(cr, r.x, r.y, r.w, r.h);
  // The centre stays clear out to 0.3 of the short side, and the dark reaches its full 0.45 at
  // 0.75 of the long side. On 1280x720 that is 216 to 960; a corner lies 734 from the centre and
  // so gets about 0.31.
  fill_with(cr, radial(r.cx(), r.cy(), std::min(r.w, r.h) * 0.3, std::max(r.w, r.h) * 0.75,
                       {{0, Rgba{0, 0, 0, 0}}, {1, Rgba{0, 0, 0, 0.45}}}));
}

void panel(cairo_t* cr, const Rect& r, double radius, unsigned seed) {
  soft_shadow(cr, r, radius, 6, Rgba{0, 0, 0, 0.55}, 0, 3);
  wood_panel(cr, r, radius, seed);
  brass_frame(cr, r.inset(1), radius - 1, 2);
}

void tray(cairo_t* cr, const Rect& r, double radius) {
  rounded_rect(cr, r, radius);
  fill_with(cr, linear(0, r.y, 0, r.bottom(), {{0, pal::ebony.alpha(0.85)}, {1, pal::ebony2.alpha(0.7)}}));
  // The inner shadow is a plain 8 unit strip whose square corners would stick out of the rounded
  // tray, so it is clipped. The clip must be gone before the lip is stroked, since that line runs
  // 1 unit below the tray.
  cairo_save(cr);
  rounded_rect(cr, r, radius);
  cairo_clip(cr);
  cairo_rectangle(cr, r.x, r.y, r.w, 8);
  fill_with(cr, linear(0, r.y, 0, r.y + 8, {{0, Rgba{0, 0, 0, 0.5}}, {1, Rgba{0, 0, 0, 0}}}));
  cairo_restore(cr);
  // Light catch on the lower lip.
  rounded_rect(cr, r.moved(0, 1), radius);
  set_color(cr, pal::woodhi.alpha(0.35));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

void printed(cairo_t* cr, const std::string& text, const Rect& r, double size, Align a, bool bold) {
  TextSpec t{text, r, size, bold, pal::brasshi.mix(pal::brass, 0.35)};
  t.align = a;
  t.emboss = true;
  draw_text(cr, t);
}

void title(cairo_t* cr, const std::string& text, const Rect& r, double size) {
  TextSpec t{text, r, size, true, pal::brasshi};
  t.shadow = true;
  double w = draw_text(cr, t);
  // Half the text's width plus 22 is where each rule starts, measured from the centre. In an 880
  // wide title with a 200 wide text, gap is 122: the star sits at 112 and the rule runs from 122
  // to 342.
  double gap = w / 2 + 22;
  cairo_pattern_t* p;
  for (int side = -1; side <= 1; side += 2) {
    // The outer end is capped 4 units inside r, so a long text shortens the rules. Both sides use
    // the same formula, mirrored by side, and fade outwards.
    double x0 = r.cx() + side * gap, x1 = r.cx() + side * std::min(gap + 220, r.w / 2 - 4);
    p = linear(x0, 0, x1, 0, {{0, pal::brass.alpha(0.9)}, {1, pal::brass.alpha(0)}});
    cairo_set_source(cr, p);
    cairo_set_line_width(cr, 1.6);
    cairo_move_to(cr, x0, r.cy());
    cairo_line_to(cr, x1, r.cy());
    cairo_stroke(cr);
    // cairo_set_source holds its own reference, so this releases only the one made here, after the
    // stroke has used it.
    cairo_pattern_destroy(p);
    set_color(cr, pal::brass);
    star8(cr, r.cx() + side * (gap - 10), r.cy(), 5, 2.6);
    cairo_fill(cr);
  }
}

void plate(cairo_t* cr, const Rect& r0, Look look, double radius) {
  // Leave room for the shadow inside the sprite.
  Rect r = r0.inset(3, 3).moved(0, -1);
  bool down = look == Look::pressed;
  soft_shadow(cr, r, radius, down ? 1.5 : 3, Rgba{0, 0, 0, 0.6}, 0, down ? 0.5 : 2);
  // Brass rim.
  rounded_rect(cr, r, radius);
  fill_with(cr, brass_pattern(r));
  // Face.
  Rect f = r.inset(2.2);
  Rgba top = pal::wood2.lighter(0.06), bottom = pal::ebony2;
  if (look == Look::lit) {
    top = pal::emerald.mix(pal::wood2, 0.25);
    bottom = pal::emeraldlo.darker(0.2);
  } else if (look == Look::disabled) {
    top = pal::wood.darker(0.3);
    bottom = pal::ebony;
  } else if (down) {
    // Pressed turns the gradient over, dark above and lighter below, so the face reads as sunken.
    // Together with the tighter shadow and weaker sheen this makes the pressed look.
    top = pal::ebony2;
    bottom = pal::wood.darker(0.1);
  }
  rounded_rect(cr, f, radius - 2);
  fill_with(cr, linear(0, f.y, 0, f.bottom(), {{0, top}, {1, bottom}}));
  // Top sheen.
  cairo_save(cr);
  rounded_rect(cr, f, radius - 2);
  cairo_clip(cr);
  cairo_rectangle(cr, f.x, f.y, f.w, f.h * 0.45);
  fill_with(cr, linear(0, f.y, 0, f.y + f.h * 0.45,
                       {{0, Rgba{1, 1, 1, down ? 0.02 : 0.12}}, {1, Rgba{1, 1, 1, 0}}}));
  cairo_restore(cr);
  // The veil covers r and not f, so it dims the brass rim too. Icon and text are drawn after the
  // plate and need their own muted colours.
  if (look == Look::disabled) {
    rounded_rect(cr, r, radius);
    set_color(cr, Rgba{0, 0, 0, 0.35});
    cairo_fill(cr);
  }
}

namespace {
Rgba icon_color(Look look) {
  switch (look) {
    case Look::lit: return pal::ivory;
    case Look::disabled: return pal::muted.alpha(0.45);
    default: return pal::brasshi;
  }
}
}  // namespace

void icon_button(cairo_t* cr, const Rect& r, Icon icon, Look look, double icon_size) {
  plate(cr, r, look);
  Rect f = r.inset(3, 3).moved(0, -1);
  // A pressed icon moves down 1 unit with the face.
  draw_icon(cr, icon, f.cx(), f.cy() + (look == Look::pressed ? 1 : 0), icon_size, icon_color(look));
}

void wide_button(cairo_t* cr, const Rect& r, Icon icon, const std::string& text, Look look,
                 double text_size) {
  plate(cr, r, look);
  Rect f = r.inset(3, 3).moved(0, -1);
  // The icon takes 60 % of the face height, at most 26: a 40 high button has a 34 high face and an
  // icon of 20.4.
  double isz = std::min(26.0, f.h * 0.6);
  // The icon leads in reading order: on the right of Arabic, the left of Latin.
  bool rtl = !text.empty() && (unsigned char)text[0] >= 0xd8 && (unsigned char)text[0] <= 0xdb;
  double ix = rtl ? f.right() - 10 - isz / 2 : f.x + 10 + isz / 2;
  draw_icon(cr, icon, ix, f.cy() + (look == Look::pressed ? 1 : 0), isz, icon_color(look));
  // The 26 is made of 10 outside the icon, 8 between icon and text, and 8 at the far edge. Both
  // directions use the same sum, mirrored.
  Rect tb = rtl ? Rect{f.x + 8, f.y, f.w - isz - 26, f.h} : Rect{f.x + isz + 18, f.y, f.w - isz - 26, f.h};
  TextSpec t{text, tb, text_size, true,
             look == Look::disabled ? pal::muted.alpha(0.5) : pal::cream};
  t.emboss = true;
  draw_text(cr, t);
}

void round_button(cairo_t* cr, double cx, double cy, double radius, const Rgba& face, Look look) {
  bool down = look == Look::pressed;
  circle(cr, cx, cy + (down ? 1 : 2.5), radius + 1);
  fill_with(cr, radial(cx, cy + 2, radius * 0.7, radius + 4, {{0, Rgba{0, 0, 0, 0.6}}, {1, Rgba{0, 0, 0, 0}}}));
  Rect rr{cx - radius, cy - radius, 2 * radius, 2 * radius};
  circle(cr, cx, cy, radius);
  fill_with(cr, brass_pattern(rr));
  // The face covers 84 % of the radius and leaves the rest as brass rim: 6.4 units at a radius of
  // 40.
  double fr = radius * 0.84;
  circle(cr, cx, cy, fr);
  fill_with(cr, radial(cx - fr * 0.3, cy - fr * 0.4, fr * 0.1, fr * 1.3,
                       {{0, face.lighter(0.25)}, {0.6, face}, {1, face.darker(0.45)}}));
  // Inner ring.
  circle(cr, cx, cy, fr);
  set_color(cr, Rgba{0, 0, 0, 0.45});
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  // Glass highlight.
  cairo_save(cr);
  cairo_translate(cr, cx, cy - fr * 0.45);
  cairo_scale(cr, fr * 0.7, fr * 0.38);
  circle(cr, 0, 0, 1);
  cairo_restore(cr);
  fill_with(cr, linear(0, cy - fr * 0.85, 0, cy - fr * 0.1,
                       {{0, Rgba{1, 1, 1, down ? 0.1 : 0.28}}, {1, Rgba{1, 1, 1, 0}}}));
}

void white_key(cairo_t* cr, const Rect& r, KeyState s) {
  // The key body, 1 unit of keybed showing on each side.
  Rect k{r.x + 1, r.y, r.w - 2, r.h - 1};
  // A key that is down shows less of its front, so its face reaches 5 units lower. With r 300
  // high, the face is 288 high when up and 293 when down.
  double lip = s == KeyState::up ? 14 : 9;  // visible front edge
  Rgba face_top = pal::ivory, face_bot = pal::ivory2;
  if (s == KeyState::pressed) {
    face_top = pal::ivory2.darker(0.04);
    face_bot = pal::ivorylo.mix(pal::ivory2, 0.45);
  } else if (s == KeyState::played) {
    face_top = pal::emeraldhi.mix(pal::ivory, 0.35);
    face_bot = pal::emerald.mix(pal::ivory, 0.25);
  }
  // Front edge (darker band at the bottom), then the face above it.
  rounded_rect(cr, k, 0, 0, 6, 6);
  fill_with(cr, linear(0, k.bottom() - lip, 0, k.bottom(),
                       {{0, face_bot.darker(0.12)}, {1, face_bot.darker(0.32)}}));
  // The face overlaps the front edge by 3 units, so its rounded lower corners show the edge colour
  // behind them and no gap.
  Rect f{k.x, k.y, k.w, k.h - lip + 3};
  rounded_rect(cr, f, 0, 0, 5, 5);
  fill_with(cr, linear(0, f.y, 0, f.bottom(), {{0, face_top}, {0.8, face_top.mix(face_bot, 0.6)}, {1, face_bot}}));
  // Side shading for roundness.
  rounded_rect(cr, f, 0, 0, 5, 5);
  fill_with(cr, linear(f.x, 0, f.right(), 0,
                       {{0, Rgba{0, 0, 0, 0.10}}, {0.12, Rgba{0, 0, 0, 0}}, {0.88, Rgba{0, 0, 0, 0}},
                        {1, Rgba{0, 0, 0, 0.14}}}));
  // Shadow cast by the felt rail (deeper when the key is down).
  double sh = s == KeyState::up ? 14 : 26;
  cairo_rectangle(cr, k.x, k.y, k.w, sh);
  fill_with(cr, linear(0, k.y, 0, k.y + sh, {{0, Rgba{0, 0, 0, 0.45}}, {1, Rgba{0, 0, 0, 0}}}));
  // The felt strip under the rail.
  cairo_rectangle(cr, r.x, r.y, r.w, 4);
  fill_with(cr, linear(0, r.y, 0, r.y + 4, {{0, pal::felt.darker(0.4)}, {1, pal::felt}}));
  if (s == KeyState::played) {
    // A glowing edge so the player's notes stand out from across the room.
    rounded_rect(cr, f.inset(1.5), 0, 0, 4, 4);
    set_color(cr, pal::emerald.alpha(0.85));
    cairo_set_line_width(cr, 2.2);
    cairo_stroke(cr);
  }
  // Outline.
  rounded_rect(cr, k, 0, 0, 6, 6);
  set_color(cr, Rgba{0, 0, 0, 0.35});
  cairo_set_line_width(cr, 0.8);
  cairo_stroke(cr);
}

void black_key(cairo_t* cr, const Rect& r, KeyState s) {
  // Sprite: 79 wide; the key body is 71 wide, centred, with its shadow.
  Rect k{r.x + 4, r.y, r.w - 8, r.h - 4};
  bool down = s != KeyState::up;
  // Cast shadow on the white keys.
  rounded_rect(cr, Rect{k.x - 3, k.y, k.w + 6, k.h + 4}, 0, 0, 7, 7);
  fill_with(cr, linear(k.x - 3, 0, k.right() + 3, 0,
                       {{0, Rgba{0, 0, 0, 0}}, {0.15, Rgba{0, 0, 0, 0.35}}, {0.85, Rgba{0, 0, 0, 0.35}},
                        {1, Rgba{0, 0, 0, 0}}}));
  Rgba body = pal::ebony2, top = hex(0x3a2c25);
  if (s == KeyState::pressed) {
    body = pal::ebony;
    top = hex(0x2a1f1a);
  } else if (s == KeyState::played) {
    body = pal::emeraldlo.darker(0.35);
    top = pal::emerald;
  }
  rounded_rect(cr, k, 0, 0, 5, 5);
  fill_with(cr, linear(k.x, 0, k.right(), 0, {{0, body.lighter(0.08)}, {0.5, body}, {1, body.darker(0.3)}}));
  // The sloped top surface, shorter when the key is down.
  double front = down ? 8 : 16;
  // The 5 units left at each side and the strip in front stay in the body colour and read as the
  // key's slopes.
  Rect t{k.x + 5, k.y, k.w - 10, k.h - front};
  rounded_rect(cr, t, 0, 0, 3, 3);
  fill_with(cr, linear(0, t.y, 0, t.bottom(), {{0, top.darker(0.35)}, {0.15, top}, {0.75, top.darker(0.15)},
                                                {1, top.lighter(s == KeyState::played ? 0.2 : 0.12)}}));
  // Gloss streak.
  rounded_rect(cr, Rect{t.x + 5, t.y + 20, 6, t.h - 30}, 3);
  fill_with(cr, linear(0, t.y + 20, 0, t.bottom() - 10,
                       {{0, Rgba{1, 1, 1, 0}}, {0.5, Rgba{1, 1, 1, down ? 0.08 : 0.16}}, {1, Rgba{1, 1, 1, 0.02}}}));
  // The rail's shadow, as on the white keys, is deeper for a key that is down.
  cairo_rectangle(cr, k.x, k.y, k.w, down ? 22 : 10);
  fill_with(cr, linear(0, k.y, 0, k.y + (down ? 22 : 10), {{0, Rgba{0, 0, 0, 0.6}}, {1, Rgba{0, 0, 0, 0}}}));
  if (s == KeyState::played) {
    rounded_rect(cr, t.inset(1), 0, 0, 3, 3);
    set_color(cr, pal::emeraldhi.alpha(0.8));
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
  }
  // Felt strip.
  cairo_rectangle(cr, k.x, k.y, k.w, 4);
  // Drawn last, so it also hides the upper edge of the played glow.
  fill_with(cr, linear(0, k.y, 0, k.y + 4, {{0, pal::felt.darker(0.4)}, {1, pal::felt}}));
}

void qt_mark(cairo_t* cr, double cx, double cy, double radius, bool on_black) {
  Rgba disc = on_black ? pal::brasshi : pal::emeraldlo;
  Rgba sign = on_black ? pal::ink : pal::ivory;
  circle(cr, cx, cy + 0.8, radius);
  set_color(cr, Rgba{0, 0, 0, 0.4});
  cairo_fill(cr);
  circle(cr, cx, cy, radius);
  fill_with(cr, radial(cx - radius * 0.3, cy - radius * 0.35, radius * 0.1, radius * 1.2,
                       {{0, disc.lighter(0.25)}, {1, disc.darker(0.15)}}));
  // Half the line width is taken off the radius, so the ring ends exactly at the disc's edge.
  circle(cr, cx, cy, radius - 0.6);
  set_color(cr, on_black ? pal::brasslo : pal::emerald);
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
  set_color(cr, sign);
  double h = radius * 1.45;
  half_flat_path(cr, cx - radius * 0.2, cy + h * 0.5, h);
}

void slot(cairo_t* cr, const Rect& r, bool highlighted) {
  // The margin of 1.5 holds the outline's outer half, 0.9 at its widest, and part of the shadow.
  Rect b = r.inset(1.5);
  soft_shadow(cr, b, 8, 2, Rgba{0, 0, 0, 0.5}, 0, 1.5);
  rounded_rect(cr, b, 8);
  fill_with(cr, highlighted ? linear(0, b.y, 0, b.bottom(), {{0, pal::emerald.lighter(0.1)}, {1, pal::emeraldlo}})
                            : linear(0, b.y, 0, b.bottom(), {{0, hex(0x2b1d15)}, {1, pal::ebony}}));
  cairo_save(cr);
  rounded_rect(cr, b, 8);
  cairo_clip(cr);
  cairo_rectangle(cr, b.x, b.y, b.w, b.h * 0.5);
  fill_with(cr, linear(0, b.y, 0, b.cy(), {{0, Rgba{1, 1, 1, 0.1}}, {1, Rgba{1, 1, 1, 0}}}));
  cairo_restore(cr);
  rounded_rect(cr, b, 8);
  set_color(cr, highlighted ? pal::emeraldhi : pal::brass.alpha(0.85));
  cairo_set_line_width(cr, highlighted ? 1.8 : 1.2);
  cairo_stroke(cr);
}

}  // namespace mk::art
