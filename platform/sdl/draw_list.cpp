/*
 * Compares drawing calls and works out which pixels differ between two frames. changed_area walks
 * both lists in step, skips the calls that compare equal, and joins what the others cover into one
 * rectangle through unite. Numbers are compared exactly, so the smallest move or change of scale
 * counts as a change.
 */
#include "platform/sdl/draw_list.h"

#include <algorithm>

namespace mk::sdl {

namespace {
bool same(const Color& a, const Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
bool same(const Rect& a, const Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }
bool same(const PictureStyle& a, const PictureStyle& b) {
  return a.state == b.state && a.opacity == b.opacity && a.xscale == b.xscale &&
         a.yscale == b.yscale && a.angle == b.angle;
}
bool same(const TextStyle& a, const TextStyle& b) {
  return a.scale == b.scale && same(a.color, b.color) && a.halign == b.halign &&
         a.valign == b.valign && a.wrap_width == b.wrap_width;
}
}  // namespace

// Only the fields that the kind uses are compared, so a leftover value elsewhere does not make two
// calls differ. A field newly used by a kind must be compared here too, or a change to it goes
// unnoticed.
bool operator==(const DrawOp& a, const DrawOp& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case DrawOp::picture:
      return a.id == b.id && a.x == b.x && a.y == b.y && same(a.picture_style, b.picture_style);
    case DrawOp::text:
      return a.x == b.x && a.y == b.y && a.utf8 == b.utf8 && same(a.text_style, b.text_style);
    case DrawOp::rect:
      return same(a.area, b.area) && same(a.color, b.color);
    case DrawOp::circle:
      return a.x == b.x && a.y == b.y && a.radius == b.radius && same(a.color, b.color);
    case DrawOp::clip:
      return same(a.area, b.area);
    case DrawOp::no_clip:
      return true;
  }
  return false;
}

bool same_call(const DrawOp& shown, const DrawOp& call, std::string_view text) {
  if (call.kind != DrawOp::text) return shown == call;
  return shown.kind == DrawOp::text && shown.x == call.x && shown.y == call.y && shown.utf8 == text &&
         same(shown.text_style, call.text_style);
}

bool same_background(const DrawList& a, const DrawList& b) {
  return same(a.background, b.background) && a.background_picture == b.background_picture;
}

SDL_Rect unite(const SDL_Rect& a, const SDL_Rect& b) {
  // An empty rectangle must not pull the result to its corner: {0,0,0,0} with {10,10,5,5} gives
  // {10,10,5,5}, where min and max alone would give {0,0,15,15}.
  if (is_empty(a)) return b;
  if (is_empty(b)) return a;
  const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
  return {x0, y0, x1 - x0, y1 - y0};
}

SDL_Rect intersect(const SDL_Rect& a, const SDL_Rect& b) {
  const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  // Rectangles that do not meet get size 0, not a negative one: spans 0 to 10 and 20 to 30 give 10
  // - 20, held at 0.
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

bool changed_area(const DrawList& shown, const DrawList& next,
                  const std::function<SDL_Rect(const DrawOp&)>& bounds, SDL_Rect& dirty) {
  dirty = {0, 0, 0, 0};
  if (shown.ops.size() != next.ops.size() || !same_background(shown, next)) return false;
  for (size_t i = 0; i < next.ops.size(); ++i) {
    if (next.ops[i] == shown.ops[i]) continue;
    // A clip that moves changes what every later call covers.
    if (next.ops[i].kind == DrawOp::clip || next.ops[i].kind == DrawOp::no_clip) return false;
    // Both places count: the pixels the old call leaves and those the new one covers.
    dirty = unite(dirty, unite(bounds(shown.ops[i]), bounds(next.ops[i])));
  }
  return true;
}

}  // namespace mk::sdl
