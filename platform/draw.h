// Drawing in layout coordinates (1280 x 720, x right, y down).
//
// Two kinds of picture:
// - Built-in sprites, named by the app ("key_white", "btn_play"): one image per
//   state (sub-image). Shipped as "sprites/NAME/STATE.png" among the app files.
//   sprite(name) always gives an id; a sprite with no files draws nothing.
// - Pictures loaded from a file at run time (load_picture), for the files the
//   app names ("Tone_BG.png", "Rast_Do.png", a downloaded sheet). A file that
//   is missing or unreadable gives kNoPicture, and drawing kNoPicture draws
//   nothing. Loaded pictures are released by release_picture.
// Pictures are drawn with their top-left corner at (x, y) unless a sprite has
// its own origin. Everything drawn in a frame goes between begin_frame and
// end_frame, in order: later draws cover earlier ones.
#pragma once

#include <string>
#include <string_view>

#include "platform/types.h"

namespace mk {

using PictureId = int;
constexpr PictureId kNoPicture = -1;

enum class HAlign { left, center, right };
enum class VAlign { top, middle, bottom };

struct TextStyle {
  float scale = 1;                 // 1 is the base size (about 24 layout units)
  Color color = colors::black;
  HAlign halign = HAlign::left;
  VAlign valign = VAlign::top;
  float wrap_width = 0;            // > 0: break lines to fit this width
};

struct PictureStyle {
  int state = 0;          // sub-image of a sprite; ignored by loaded pictures
  float opacity = 1;      // 0 to 1
  float xscale = 1, yscale = 1;
  float angle = 0;        // degrees, counter-clockwise, about the picture's centre
};

class Draw {
 public:
  virtual ~Draw() = default;

  // The id of a built-in sprite by name; the same name gives the same id.
  virtual PictureId sprite(std::string_view name) = 0;
  // Number of states of a picture (0 when it has no image).
  virtual int picture_states(PictureId id) const = 0;
  // Width and height of a picture's state 0, in layout units (0 when none).
  virtual float picture_width(PictureId id) const = 0;
  virtual float picture_height(PictureId id) const = 0;

  // Loads a picture file; `path` is absolute or relative to the app's
  // shipped files. kNoPicture when it cannot be read.
  virtual PictureId load_picture(const std::string& path) = 0;
  virtual void release_picture(PictureId id) = 0;

  virtual void begin_frame() = 0;
  virtual void end_frame() = 0;

  // The screen background: a colour, and a picture drawn over it first
  // (kNoPicture for none), stretched over the whole layout.
  virtual void set_background(Color color, PictureId picture) = 0;

  virtual void picture(PictureId id, float x, float y, const PictureStyle& style = {}) = 0;
  // Text is UTF-8, drawn as given: Arabic arrives already shaped and in
  // left-to-right display order.
  virtual void text(std::string_view utf8, float x, float y, const TextStyle& style = {}) = 0;
  virtual void fill_rect(const Rect& r, Color color) = 0;
  virtual void fill_circle(float cx, float cy, float radius, Color color) = 0;

  // Off-screen transparent canvas: drawing calls between canvas_begin and
  // canvas_end go into it instead of the screen; canvas_end returns it as a
  // new loaded picture (release it with release_picture).
  virtual void canvas_begin(int width, int height) = 0;
  virtual PictureId canvas_end() = 0;
};

}  // namespace mk
