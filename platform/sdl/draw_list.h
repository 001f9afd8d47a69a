// The drawing calls of one desktop frame, kept as a list before any pixel
// is drawn, so that a frame equal to the one on screen is not drawn or
// presented at all, and a frame that differs redraws only the pixels of the
// calls that changed (where the renderer keeps the last frame's pixels).
#pragma once

#include <SDL_rect.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/draw.h"

namespace mk::sdl {

struct DrawOp {
  enum Kind { picture, text, rect, circle, clip, no_clip };
  Kind kind = picture;
  PictureId id = kNoPicture;
  float x = 0, y = 0, radius = 0;
  PictureStyle picture_style;
  TextStyle text_style;
  std::string utf8;
  Rect area;  // rect and clip: layout units
  Color color;
};

bool operator==(const DrawOp& a, const DrawOp& b);
// Whether `shown` is the call `call` with `text` as a text call's text (a
// call is compared before it is kept, its text not yet copied into it).
bool same_call(const DrawOp& shown, const DrawOp& call, std::string_view text);

// One frame's calls and the background it lays first.
struct DrawList {
  Color background = colors::black;
  PictureId background_picture = kNoPicture;
  bool background_set = false;  // taken at the frame's first call
  std::vector<DrawOp> ops;
  void clear() {
    ops.clear();
    background_set = false;
  }
};

bool same_background(const DrawList& a, const DrawList& b);

// An empty rectangle has w or h <= 0.
SDL_Rect unite(const SDL_Rect& a, const SDL_Rect& b);
SDL_Rect intersect(const SDL_Rect& a, const SDL_Rect& b);
inline bool is_empty(const SDL_Rect& r) { return r.w <= 0 || r.h <= 0; }

// What to redraw of `next` over `shown`, `bounds` giving the pixels a call
// covers on screen: false when everything must be drawn again, else true
// with `dirty` the pixels that changed (empty when nothing did).
bool changed_area(const DrawList& shown, const DrawList& next,
                  const std::function<SDL_Rect(const DrawOp&)>& bounds, SDL_Rect& dirty);

}  // namespace mk::sdl
