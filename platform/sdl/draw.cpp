/*
 * Records layout-unit drawing calls and turns them into SDL output only where the screen has to
 * change. The public calls go through record, which compares them one by one with shown_, the list
 * behind the pixels on screen. finish_frame then drops the frame or replays it through the draw_
 * functions, which also report pixel bounds when given a pointer for them, so that measuring and
 * drawing share one geometry. xf_ maps layout units to pixels for both; it holds the view's
 * mapping, or the canvas's while one is open. A frame runs begin_frame, the calls, end_frame, any
 * calls on top, then finish_frame.
 */
#include "platform/sdl/draw.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>


namespace mk::sdl {

namespace fs = std::filesystem;

namespace {

float f32(double v) { return static_cast<float>(v); }

// The whole pixels a drawing at (x, y, w, h) may touch, a pixel more on
// each side for filtering and rounding.
SDL_Rect pixel_bounds(float x, float y, float w, float h) {
  // With x = 10.2 and w = 5 this gives x0 = 9 and x1 = 17, a width of 8: the pixels 10 to 15
  // touched and one more on each side.
  const int x0 = static_cast<int>(std::floor(x)) - 1, y0 = static_cast<int>(std::floor(y)) - 1;
  const int x1 = static_cast<int>(std::ceil(x + w)) + 1, y1 = static_cast<int>(std::ceil(y + h)) + 1;
  return {x0, y0, x1 - x0, y1 - y0};
}

// Clamps before scaling, so an opacity of 1.5 gives 255 instead of wrapping round; 0.5 gives 128.
Uint8 to_byte(float f) { return static_cast<Uint8>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255)); }

}  // namespace

SdlDraw::SdlDraw(SDL_Renderer* renderer, fs::path app_files)
    : renderer_(renderer), pictures_(renderer, std::move(app_files)), canvas_(renderer), text_(renderer) {
  // The software renderer draws into the window's own pixels, which stay
  // as they are between frames; a GPU's back buffer does not.
  SDL_RendererInfo info{};
  // The string_view makes this compare characters, not pointers. With no renderer, or when the
  // query fails, the flag stays false and every frame that is drawn is drawn whole.
  keeps_pixels_ = renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0 &&
                  std::string_view(info.name) == "software";
}

SdlDraw::~SdlDraw() = default;

void SdlDraw::set_view(const Viewport& view) {
  // Only a changed scale restarts the settling period; a view that merely moves keeps its fitted
  // pictures. The first view does not count as a resize, and resized_at_ starts far in the past,
  // so pictures are fitted from the first frame.
  if (have_view_ && view.scale != view_.scale) resized_at_ = frames_;
  have_view_ = true;
  view_ = view;
  // Recorded calls are in layout units, so the same calls would compare equal although their
  // pixels have moved or grown.
  invalidate();
}

PictureId SdlDraw::sprite(std::string_view name) { return pictures_.sprite(name); }
int SdlDraw::picture_states(PictureId id) const { return pictures_.states(id); }
float SdlDraw::picture_width(PictureId id) const { return pictures_.width(id); }
float SdlDraw::picture_height(PictureId id) const { return pictures_.height(id); }
PictureId SdlDraw::load_picture(const std::string& path) { return pictures_.load(path); }

void SdlDraw::release_picture(PictureId id) {
  if (!pictures_.release(id)) return;
  // A call that drew it may stay the same while it now draws nothing.
  invalidate();
  // The background is remembered across frames, so a released id has to be dropped here or later
  // frames would go on recording it.
  if (background_picture_ == id) background_picture_ = kNoPicture;
}

int SdlDraw::live_textures() const { return pictures_.live_textures(); }

void SdlDraw::begin_frame() {
  frame_start_ = SDL_GetPerformanceCounter();
  ++frames_;
  in_frame_ = true;
  // Matching starts afresh against shown_, which is kept from the last frame that was drawn.
  start_list();
  // Outside a canvas the target must be the window; an open canvas keeps its own target.
  if (renderer_ && !canvas_.active()) SDL_SetRenderTarget(renderer_, nullptr);
  xf_ = {view_.scale, view_.offset_x, view_.offset_y};
}

void SdlDraw::end_frame() {
  in_frame_ = false;
  // Covers the time to record calls and to draw into canvases, but not the replay, which
  // finish_frame does later.
  last_draw_ms_ = static_cast<double>(SDL_GetPerformanceCounter() - frame_start_) * 1000.0 /
                  static_cast<double>(SDL_GetPerformanceFrequency());
}

void SdlDraw::start_list() {
  list_.clear();
  // matched_ and diverged_ describe list_ against shown_, so they are reset together with the
  // list.
  matched_ = 0;
  diverged_ = false;
}

// The background counts as it is at the frame's first call, so that a
// background set by the first object drawn counts for this frame.
//
// While the calls are those of the frame on screen, one for one, they are
// only counted (a frame at rest copies nothing); the first call that
// differs gives the list the calls matched so far and is kept after them.
void SdlDraw::record(const DrawOp& op, std::string_view text) {
  if (!list_.background_set) {
    record_background_only();
    // A different background ends the matching before the first call is compared. matched_ is
    // still 0 then, so the list starts empty and takes every call.
    if (!same_background(list_, shown_)) match_ended();
  }
  if (!diverged_) {
    // If the screen shows A B C and this frame calls A B D, matched_ reaches 2, D ends the
    // matching, and the list becomes A B D. Calls after that are appended without comparing.
    if (have_shown_ && matched_ < shown_.ops.size() && same_call(shown_.ops[matched_], op, text)) {
      ++matched_;
      return;
    }
    match_ended();
  }
  list_.ops.push_back(op);
  // The text travels beside the op so that a matched call copies no string. Here the list has to
  // hold it, because replay reads it after the caller has returned.
  if (op.kind == DrawOp::text) list_.ops.back().utf8 = text;
}

void SdlDraw::match_ended() {
  // A second call must not assign again: it would throw away the calls appended since the first
  // one.
  if (diverged_) return;
  diverged_ = true;
  list_.ops.assign(shown_.ops.begin(), shown_.ops.begin() + static_cast<long>(matched_));
}

SDL_Rect SdlDraw::bounds_of(const DrawOp& op) {
  // Stays empty for clip calls and for drawings that return early, such as a fully transparent
  // one. Measuring a picture or a text may still prepare its texture.
  SDL_Rect b{0, 0, 0, 0};
  switch (op.kind) {
    case DrawOp::picture: draw_picture(op.id, op.x, op.y, op.picture_style, &b); break;
    case DrawOp::text: draw_text(op.utf8, op.x, op.y, op.text_style, &b); break;
    case DrawOp::rect: draw_rect(op.area, op.color, &b); break;
    case DrawOp::circle: draw_circle(op.x, op.y, op.radius, op.color, &b); break;
    case DrawOp::clip:
    case DrawOp::no_clip: break;
  }
  return b;
}

bool SdlDraw::finish_frame() {
  if (!renderer_) {
    start_list();
    return false;
  }
  // A frame without a single call never went through record, so its background is taken here.
  if (!list_.background_set) record_background_only();
  // While pictures are fitted again after a resize, frames draw them anew.
  // The view is the same as for the frame shown (a new view draws whole),
  // so a call of that frame covers the pixels it covers now.
  const bool settling = frames_ - resized_at_ <= kSettleFrames + 1;
  // Equal counts matter: a frame that stops after A B when the screen shows A B C has matched
  // every call it made, yet C must disappear. The background is compared again for frames that
  // made no calls.
  if (!diverged_ && have_shown_ && !settling && !always_draw_ && matched_ == shown_.ops.size() &&
      same_background(list_, shown_)) {
    start_list();
    return false;  // every call as on screen
  }
  // Completes list_ when the frame ended while still matching, since the comparison and the replay
  // below read the whole list.
  match_ended();
  SDL_Rect dirty{0, 0, 0, 0};
  const bool comparable =
      have_shown_ && !settling && !always_draw_ &&
      changed_area(shown_, list_, [this](const DrawOp& op) { return bounds_of(op); }, dirty);
  if (comparable && is_empty(dirty)) {
    start_list();
    return false;  // the screen shows this frame already
  }
  // The changed area is enough only where the old pixels survive. Other renderers get the whole
  // frame even when the area is known.
  replay(list_, comparable && keeps_pixels_ ? &dirty : nullptr);
  // Done only after a replay, so shown_ stays the list that the pixels on screen came from.
  std::swap(shown_, list_);
  start_list();
  have_shown_ = true;
  return true;
}

void SdlDraw::record_background_only() {
  list_.background = background_;
  list_.background_picture = background_picture_;
  list_.background_set = true;
}

// Draws a frame's list: all of it (clears the window first), or only the
// pixels in `dirty` over the last frame's pixels.
void SdlDraw::replay(const DrawList& list, const SDL_Rect* dirty) {
  Rect r = view_.layout_pixels();
  const SDL_Rect layout{static_cast<int>(std::lround(r.x)), static_cast<int>(std::lround(r.y)),
                        static_cast<int>(std::lround(r.w)), static_cast<int>(std::lround(r.h))};
  // The black clear also covers the margins around the layout, which the background fill below
  // does not reach.
  if (!dirty) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    base_clip_ = layout;
  } else {
    // All calls are replayed, but this clip cuts them to the changed pixels, so unchanged drawings
    // that overlap the area are restored in their order.
    base_clip_ = intersect(layout, *dirty);
  }
  SDL_RenderSetClipRect(renderer_, &base_clip_);
  SDL_FRect all{f32(r.x), f32(r.y), f32(r.w), f32(r.h)};
  // Without blending the background replaces the old pixels, which matters when the window was not
  // cleared first.
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, list.background.r, list.background.g, list.background.b, 255);
  SDL_RenderFillRectF(renderer_, &all);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);  // what the calls draw with
  if (Picture* p = pictures_.get(list.background_picture);
      p && p->alive && p->states > 0 && pictures_.size_known(*p, 0)) {
    // The picture is stretched to the layout's size, whatever its own proportions; the file's own
    // pixels serve when no fitted copy is available.
    SDL_Texture* t = pictures_.fitted(*p, 0, std::max(1, layout.w), std::max(1, layout.h));
    if (!t) t = pictures_.native(*p, 0);
    if (t) {
      // The texture may also be drawn by draw_picture, which leaves its own opacity set on it.
      SDL_SetTextureAlphaMod(t, 255);
      SDL_RenderCopy(renderer_, t, nullptr, &layout);
    }
  }
  for (const DrawOp& op : list.ops) {
    switch (op.kind) {
      case DrawOp::picture: draw_picture(op.id, op.x, op.y, op.picture_style, nullptr); break;
      case DrawOp::text: draw_text(op.utf8, op.x, op.y, op.text_style, nullptr); break;
      case DrawOp::rect: draw_rect(op.area, op.color, nullptr); break;
      case DrawOp::circle: draw_circle(op.x, op.y, op.radius, op.color, nullptr); break;
      case DrawOp::clip: apply_clip(op.area); break;
      // Goes back to base_clip_ rather than to no clip, so later calls still stay inside the
      // layout or the changed pixels.
      case DrawOp::no_clip: SDL_RenderSetClipRect(renderer_, &base_clip_); break;
    }
  }
}

void SdlDraw::set_background(Color color, PictureId picture) {
  // Takes effect with the next background recorded: a change made after the frame's first recorded
  // call shows in the following frame.
  background_ = color;
  background_picture_ = picture;
}

void SdlDraw::picture(PictureId id, float x, float y, const PictureStyle& style) {
  // An open canvas is drawn into directly and leaves no trace in the frame's list; text, fill_rect
  // and fill_circle do the same.
  if (canvas_.active()) return draw_picture(id, x, y, style, nullptr);
  DrawOp op;
  op.kind = DrawOp::picture;
  op.id = id;
  op.x = x;
  op.y = y;
  op.picture_style = style;
  record(op);
}

void SdlDraw::text(std::string_view utf8, float x, float y, const TextStyle& style) {
  if (canvas_.active()) return draw_text(utf8, x, y, style, nullptr);
  DrawOp op;
  op.kind = DrawOp::text;
  op.x = x;
  op.y = y;
  op.text_style = style;
  record(op, utf8);
}

void SdlDraw::fill_rect(const Rect& r, Color color) {
  if (canvas_.active()) return draw_rect(r, color, nullptr);
  DrawOp op;
  op.kind = DrawOp::rect;
  op.area = r;
  op.color = color;
  record(op);
}

void SdlDraw::fill_circle(float cx, float cy, float radius, Color color) {
  if (canvas_.active()) return draw_circle(cx, cy, radius, color, nullptr);
  DrawOp op;
  op.kind = DrawOp::circle;
  op.x = cx;
  op.y = cy;
  op.radius = radius;
  op.color = color;
  record(op);
}

void SdlDraw::draw_picture(PictureId id, float x, float y, const PictureStyle& style, SDL_Rect* bounds) {
  if (!renderer_) return;
  Picture* p = pictures_.get(id);
  if (!p || !p->alive || p->states <= 0 || style.opacity <= 0) return;
  // Wraps in both directions. With 4 states, 5 gives 1, and -1 gives 3: the remainder is -1, and
  // adding 4 makes it positive.
  int state = ((style.state % p->states) + p->states) % p->states;
  if (!pictures_.size_known(*p, state)) return;
  const Image& im = p->images[static_cast<size_t>(state)];
  // File pixels divided by the density are layout units, and xf_.s turns those into output pixels.
  // The sign of the scale is dropped here and handled as a flip below.
  float w = static_cast<float>(im.w) / kPictureDensity * std::fabs(style.xscale) * xf_.s;
  float h = static_cast<float>(im.h) / kPictureDensity * std::fabs(style.yscale) * xf_.s;
  SDL_FRect dst{xf_.ox + x * xf_.s, xf_.oy + y * xf_.s, w, h};
  int flip = SDL_FLIP_NONE;
  // A negative scale mirrors the picture about its origin.
  if (style.xscale < 0) {
    // With its origin at 100 and a width of 40, a mirrored picture covers 60 to 100 instead of 100
    // to 140.
    dst.x -= w;
    flip |= SDL_FLIP_HORIZONTAL;
  }
  if (style.yscale < 0) {
    dst.y -= h;
    flip |= SDL_FLIP_VERTICAL;
  }
  // At scale 1 the fitted copy is drawn pixel for pixel; otherwise the
  // file's own pixels are scaled.
  SDL_Texture* t = nullptr;
  bool unit = fitting_ && std::fabs(style.xscale) == 1 && std::fabs(style.yscale) == 1;
  // Rounded to whole pixels so that a fitted copy maps one to one; at least 1 each way, so a tiny
  // picture does not vanish.
  SDL_Rect whole{static_cast<int>(std::lround(dst.x)), static_cast<int>(std::lround(dst.y)),
                 std::max(1, static_cast<int>(std::lround(w))), std::max(1, static_cast<int>(std::lround(h)))};
  // A canvas is drawn once and kept as a picture, so it does not wait for the window to settle.
  const bool settled = frames_ - resized_at_ > kSettleFrames || canvas_.active();
  // During a resize a fitted copy is used only if it already has this size or the file itself
  // does, which avoids making a new copy for each size passed through.
  if (unit && (settled || (im.fitted && im.fitted_w == whole.w && im.fitted_h == whole.h) ||
               (whole.w == im.w && whole.h == im.h)))
    t = pictures_.fitted(*p, state, whole.w, whole.h);
  // The file's own pixels are not of the size in `whole`, so the drawing below goes by the
  // unrounded dst instead.
  if (!t) unit = false;
  if (!t) t = pictures_.native(*p, state);
  if (!t) return;
  if (bounds) {
    // Turned about its centre: the circle around it holds every angle; a
    // pixel more on each side for the filtering.
    if (style.angle != 0) {
      // A 30 by 40 picture has a half diagonal of 25, so the bounds become a 50 by 50 square about
      // its centre, whatever the angle.
      const float cx = dst.x + dst.w / 2, cy = dst.y + dst.h / 2;
      const float r = std::sqrt(dst.w * dst.w + dst.h * dst.h) / 2;
      dst = {cx - r, cy - r, 2 * r, 2 * r};
    }
    *bounds = pixel_bounds(dst.x, dst.y, dst.w, dst.h);
    return;
  }
  // An opaque picture drawn whole is copied without blending (the software
  // renderer then copies rows as they are).
  const Uint8 alpha = to_byte(style.opacity);
  // A turned picture is blended even when opaque, because its corners no longer fill the
  // rectangle. The mode is set on every draw since the texture keeps the last one.
  SDL_SetTextureBlendMode(t, im.opaque && alpha == 255 && style.angle == 0 ? SDL_BLENDMODE_NONE
                                                                           : SDL_BLENDMODE_BLEND);
  SDL_SetTextureAlphaMod(t, alpha);
  if (style.angle == 0 && flip == SDL_FLIP_NONE) {
    if (unit) {
      SDL_RenderCopy(renderer_, t, nullptr, &whole);
    } else {
      SDL_RenderCopyF(renderer_, t, nullptr, &dst);
    }
  } else {
    // About the picture's centre; SDL turns clockwise, the layout's angles
    // counter-clockwise.
    SDL_RenderCopyExF(renderer_, t, nullptr, &dst, -style.angle, nullptr,
                      static_cast<SDL_RendererFlip>(flip));
  }
}

void SdlDraw::draw_text(std::string_view utf8, float x, float y, const TextStyle& style, SDL_Rect* bounds) {
  if (!renderer_ || utf8.empty() || style.color.a == 0 || style.scale <= 0) return;
  int px = static_cast<int>(std::lround(kEmUnits * style.scale * xf_.s));
  // Text under 2 pixels is left out, and the size is capped at 1024 to bound the texture it needs.
  if (px < 2) return;
  px = std::min(px, 1024);
  // The wrap width is converted to pixels like the font size; 0 stands for no wrapping.
  int wrap = style.wrap_width > 0 ? static_cast<int>(std::lround(style.wrap_width * xf_.s)) : 0;
  int align = style.halign == HAlign::left ? 0 : style.halign == HAlign::center ? 1 : 2;
  const TextRenderer::Rendered* r = text_.render(utf8, px, wrap, align);
  if (!r) return;
  float left = xf_.ox + x * xf_.s, top = xf_.oy + y * xf_.s;
  float w = static_cast<float>(r->w), h = static_cast<float>(r->h);
  // x and y name the point the text is aligned to: its left edge, centre or right edge, and its
  // top, middle or bottom. The offsets use the rendered size, so they come after render.
  if (style.halign == HAlign::center) left -= w / 2;
  if (style.halign == HAlign::right) left -= w;
  if (style.valign == VAlign::middle) top -= h / 2;
  if (style.valign == VAlign::bottom) top -= h;
  // Whole pixels, drawn one to one: the letters stay sharp.
  SDL_Rect dst{static_cast<int>(std::lround(left)), static_cast<int>(std::lround(top)), r->w, r->h};
  if (bounds) {
    *bounds = pixel_bounds(static_cast<float>(dst.x), static_cast<float>(dst.y), w, h);
    return;
  }
  // render is given no colour; it is applied here, and set on each draw because the texture keeps
  // the values of the last one.
  SDL_SetTextureColorMod(r->texture, style.color.r, style.color.g, style.color.b);
  SDL_SetTextureAlphaMod(r->texture, style.color.a);
  SDL_RenderCopy(renderer_, r->texture, nullptr, &dst);
}

void SdlDraw::draw_rect(const Rect& r, Color color, SDL_Rect* bounds) {
  // Leaves `bounds` untouched for a rectangle that shows nothing, so bounds_of reports it as
  // empty.
  if (!renderer_ || color.a == 0 || r.w <= 0 || r.h <= 0) return;
  SDL_FRect dst{xf_.ox + f32(r.x) * xf_.s, xf_.oy + f32(r.y) * xf_.s, f32(r.w) * xf_.s,
                f32(r.h) * xf_.s};
  if (bounds) {
    *bounds = pixel_bounds(dst.x, dst.y, dst.w, dst.h);
    return;
  }
  // Set here too, because drawing into a canvas does not pass through replay.
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
  SDL_RenderFillRectF(renderer_, &dst);
}

void SdlDraw::draw_circle(float cx, float cy, float radius, Color color, SDL_Rect* bounds) {
  if (!renderer_ || color.a == 0 || radius <= 0) return;
  float pcx = xf_.ox + cx * xf_.s, pcy = xf_.oy + cy * xf_.s, pr = radius * xf_.s;
  if (bounds) {
    *bounds = pixel_bounds(pcx - pr, pcy - pr, 2 * pr, 2 * pr);
    return;
  }
  // About one segment per pixel of radius: 10 gives 16, 50 gives 50 and 500 gives 128.
  int segments = std::clamp(static_cast<int>(pr), 16, 128);
  std::vector<SDL_Vertex> v(static_cast<size_t>(segments) + 1);
  std::vector<int> idx;
  idx.reserve(static_cast<size_t>(segments) * 3);
  SDL_Color c{color.r, color.g, color.b, color.a};
  // The circle is a fan of triangles: vertex 0 is the centre, and the rim starts at vertex 1.
  v[0] = SDL_Vertex{{pcx, pcy}, c, {0, 0}};
  for (int i = 0; i < segments; ++i) {
    double a = 2 * M_PI * i / segments;
    v[static_cast<size_t>(i) + 1] =
        SDL_Vertex{{pcx + pr * static_cast<float>(std::cos(a)), pcy + pr * static_cast<float>(std::sin(a))},
                   c, {0, 0}};
    idx.push_back(0);
    idx.push_back(i + 1);
    // The remainder closes the circle: with 16 segments, the last triangle (i = 15) joins vertex
    // 16 to vertex 1.
    idx.push_back((i + 1) % segments + 1);
  }
  SDL_RenderGeometry(renderer_, nullptr, v.data(), static_cast<int>(v.size()), idx.data(),
                     static_cast<int>(idx.size()));
}

void SdlDraw::canvas_begin(int width, int height) {
  // The mapping changes only when the canvas was opened; otherwise calls go on being recorded with
  // the view's mapping.
  if (canvas_.begin(width, height, kPictureDensity)) xf_ = {kPictureDensity, 0, 0};
}

PictureId SdlDraw::canvas_end() {
  if (!canvas_.active()) return kNoPicture;
  const OffscreenCanvas::Finished f = canvas_.end();
  // Puts back the view's mapping, which later measurements and the replay depend on.
  xf_ = {view_.scale, view_.offset_x, view_.offset_y};
  // The cache takes the finished texture with both its layout size and its pixel size, and the id
  // it returns is drawn and released like any other picture.
  return pictures_.adopt(f.texture, static_cast<float>(f.w), static_cast<float>(f.h), f.pixel_w,
                         f.pixel_h);
}

float SdlDraw::text_width(std::string_view utf8, float scale) {
  // Rounds the font size as draw_text does, then converts back: at scale 1 and 1.5 pixels per unit
  // the font is 30 pixels, and a text 90 pixels wide measures 60 units. Inside a canvas the
  // canvas's density is used.
  int px = static_cast<int>(std::lround(kEmUnits * scale * xf_.s));
  int w = 0, h = 0;
  text_.measure(utf8, std::max(px, 1), 0, w, h);
  return static_cast<float>(w) / xf_.s;
}

float SdlDraw::line_height(float scale) {
  int px = static_cast<int>(std::lround(kEmUnits * scale * xf_.s));
  int w = 0, h = 0;
  // The sample has a capital and a descender, so the height does not depend on the text to be
  // drawn.
  text_.measure("Ag", std::max(px, 1), 0, w, h);
  return static_cast<float>(h) / xf_.s;
}

float SdlDraw::line_height(float scale, std::string_view sample) {
  int px = static_cast<int>(std::lround(kEmUnits * scale * xf_.s));
  int w = 0, h = 0;
  text_.measure(sample, std::max(px, 1), 0, w, h);
  return std::max(line_height(scale), static_cast<float>(h) / xf_.s);
}

void SdlDraw::set_clip(const Rect* r) {
  // Clips are not applied inside a canvas; for the window they are recorded in order with the
  // drawings they limit.
  if (!renderer_ || canvas_.active()) return;
  DrawOp op;
  op.kind = r ? DrawOp::clip : DrawOp::no_clip;
  if (r) op.area = *r;
  record(op);
}

void SdlDraw::apply_clip(const Rect& r) {
  Rect l = view_.layout_pixels();
  // Works on edges rather than sizes, so a rectangle reaching past the layout is cut at the
  // layout's border; one wholly outside would get a negative size, which becomes 0.
  float x0 = std::max(f32(l.x), xf_.ox + f32(r.x) * xf_.s);
  float y0 = std::max(f32(l.y), xf_.oy + f32(r.y) * xf_.s);
  float x1 = std::min(f32(l.x + l.w), xf_.ox + f32(r.x + r.w) * xf_.s);
  float y1 = std::min(f32(l.y + l.h), xf_.oy + f32(r.y + r.h) * xf_.s);
  SDL_Rect c{static_cast<int>(std::lround(x0)), static_cast<int>(std::lround(y0)),
             std::max(0, static_cast<int>(std::lround(x1 - x0))),
             std::max(0, static_cast<int>(std::lround(y1 - y0)))};
  // During a partial redraw base_clip_ is the changed area, and a clip set by a call must not open
  // up pixels beyond it.
  c = intersect(c, base_clip_);
  SDL_RenderSetClipRect(renderer_, &c);
}

}  // namespace mk::sdl
