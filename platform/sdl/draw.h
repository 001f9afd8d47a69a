// Desktop drawing on an SDL_Renderer. Layout units are scaled to the
// renderer's real output pixels (Viewport); the pictures and their textures
// are the texture cache's (texture_cache.h); text is rasterised at the
// output's pixel size, so it stays sharp at any window size.
//
// A frame's calls are kept as a list (draw_list.h) and drawn by
// finish_frame: not at all when the screen shows that frame already, only
// the pixels of the calls that changed on the software renderer (which
// keeps the window's pixels), the whole frame otherwise. Drawing into a
// canvas (canvas.h) happens at once.
#pragma once

#include <filesystem>
#include <string>

#include "platform/draw.h"
#include "platform/sdl/canvas.h"
#include "platform/sdl/draw_list.h"
#include "platform/sdl/text_renderer.h"
#include "platform/sdl/texture_cache.h"
#include "platform/sdl/viewport.h"

struct SDL_Renderer;

namespace mk::sdl {

class SdlDraw : public Draw {
 public:
  // Layout units per em of text at scale 1: a line is then about 24 units.
  static constexpr float kEmUnits = 20;
  // Pixels per layout unit of the picture files.
  static constexpr float kPictureDensity = TextureCache::kPictureDensity;

  SdlDraw(SDL_Renderer* renderer, std::filesystem::path app_files);
  ~SdlDraw() override;
  SdlDraw(const SdlDraw&) = delete;
  SdlDraw& operator=(const SdlDraw&) = delete;

  // A new size of the window: pictures are fitted to it again once it has
  // stayed for a few frames (scaled by the renderer while it is dragged).
  void set_view(const Viewport& view);
  const Viewport& view() const { return view_; }
  bool set_fonts(const FontFiles& files) { return text_.set_fonts(files); }
  TextRenderer& text_renderer() { return text_; }

  // Draw.
  PictureId sprite(std::string_view name) override;
  int picture_states(PictureId id) const override;
  float picture_width(PictureId id) const override;
  float picture_height(PictureId id) const override;
  PictureId load_picture(const std::string& path) override;
  void release_picture(PictureId id) override;
  void begin_frame() override;
  void end_frame() override;
  void set_background(Color color, PictureId picture) override;
  void picture(PictureId id, float x, float y, const PictureStyle& style) override;
  void text(std::string_view utf8, float x, float y, const TextStyle& style) override;
  void fill_rect(const Rect& r, Color color) override;
  void fill_circle(float cx, float cy, float radius, Color color) override;
  void canvas_begin(int width, int height) override;
  PictureId canvas_end() override;

  // Desktop extras, for the dialogs drawn inside the window.
  // Size of a text in layout units at a scale (no wrapping).
  float text_width(std::string_view utf8, float scale);
  float line_height(float scale);
  // The height of a line holding `sample` (the fonts it needs: Arabic is
  // the taller), at least line_height(scale).
  float line_height(float scale, std::string_view sample);
  // Limits drawing to a layout rectangle; null lifts the limit.
  void set_clip(const Rect* r);

  // Pictures at scale 1 are drawn from copies fitted to the screen (on by
  // default); off, the renderer scales the file's pixels in every frame.
  void set_fitting(bool on) { fitting_ = on; }

  // Draws the frame's calls (those after end_frame too: dialogs, overlay);
  // false when the screen already shows that frame and nothing needs to be
  // presented.
  bool finish_frame();
  // The next frame is drawn whole (the window's pixels were lost).
  void invalidate() { have_shown_ = false; }
  // Every frame drawn whole and presented, changed or not (how frames were
  // drawn before the list; for measurements).
  void set_always_draw(bool on) { always_draw_ = on; }
  // Whether only changed pixels are redrawn (the software renderer).
  bool redraws_changes_only() const { return keeps_pixels_; }

  // Textures of pictures alive now (sprites loaded, loaded pictures,
  // canvases), for leak checks.
  int live_textures() const;
  // Milliseconds between the last begin_frame and end_frame.
  double last_draw_ms() const { return last_draw_ms_; }

 private:
  using Picture = TextureCache::Picture;
  using Image = TextureCache::Image;
  struct Transform {
    float s = 1, ox = 0, oy = 0;
  };

  // The immediate drawings; with `bounds` they draw nothing and give the
  // pixels they would cover.
  void draw_picture(PictureId id, float x, float y, const PictureStyle& style, SDL_Rect* bounds);
  void draw_text(std::string_view utf8, float x, float y, const TextStyle& style, SDL_Rect* bounds);
  void draw_rect(const Rect& r, Color color, SDL_Rect* bounds);
  void draw_circle(float cx, float cy, float radius, Color color, SDL_Rect* bounds);
  void apply_clip(const Rect& r);
  // Takes a call into the frame's list; `text` is a text call's text.
  void record(const DrawOp& op, std::string_view text = {});
  void match_ended();
  void start_list();
  void record_background_only();
  SDL_Rect bounds_of(const DrawOp& op);
  void replay(const DrawList& list, const SDL_Rect* dirty);

  // Frames after a resize during which pictures are still scaled by the
  // renderer, before they are fitted to the new size.
  static constexpr long long kSettleFrames = 10;

  SDL_Renderer* renderer_;
  TextureCache pictures_;
  OffscreenCanvas canvas_;
  TextRenderer text_;
  Viewport view_;
  Transform xf_;
  Color background_ = colors::black;
  PictureId background_picture_ = kNoPicture;
  bool in_frame_ = false;
  DrawList list_, shown_;            // the frame being made, the one on screen
  size_t matched_ = 0;               // calls so far equal to shown_'s first ones
  bool diverged_ = false;            // a call differed: list_ holds every call
  bool have_shown_ = false;
  bool keeps_pixels_ = false;
  bool always_draw_ = false;
  SDL_Rect base_clip_{0, 0, 0, 0};   // the layout, or the changed pixels
  bool fitting_ = true;
  bool have_view_ = false;
  long long frames_ = 0, resized_at_ = -1000;
  unsigned long long frame_start_ = 0;
  double last_draw_ms_ = 0;
};

}  // namespace mk::sdl
