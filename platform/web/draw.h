// Browser drawing on the page's 2D canvas (js/draw.js). The 1280 x 720
// layout is scaled to fit the canvas and centred, as on the desktop.
// Pictures are files of the shipped folder or the storage (PNG, JPEG or
// WebP, drawn at half their pixel size in layout units); their size is read
// from the file's header at once and the browser decodes them in the
// background at the size they are drawn at (a picture draws from the frame
// its pixels are there).
// Texts arrive shaped and in display order: they are drawn inside a
// left-to-right override, so that the browser does not reorder them again.
//
// A frame's calls are kept here first: a frame equal to the one the page
// shows (and nothing new for the page: no picture decoded since, no resize)
// costs the page nothing; otherwise the calls go to the page, which redraws
// what differs (js/draw.js).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/draw.h"
#include "platform/storage.h"
#include "platform/web/picture_sizes.h"

namespace mk::web {

class WebDraw : public Draw {
 public:
  // Pixels per layout unit of the pictures' masters (the shipped files are
  // smaller: picture_sizes.h).
  static constexpr float kPictureDensity = 2;

  explicit WebDraw(const Storage& storage);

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

  // Draw calls of the last frame (pictures, texts, fills), for the page's
  // statistics.
  int last_frame_calls() const { return last_calls_; }
  // Whether the frames that follow reach the screen: a frame run only to
  // catch up with the clock is drawn over by the next one, so its calls
  // are not handed to the page (but those into an off-screen canvas).
  void set_present(bool on) { present_ = on; }
  bool presents() const { return present_; }

 private:
  // One call of a frame as the page is handed it.
  struct Op {
    enum Kind : unsigned char { picture, text, rect, circle };
    Kind kind = picture;
    int id = 0, state = 0, flags = 0;  // flags: a picture's flips, a text's alignments
    float v[7] = {};                   // positions, sizes, opacity, angle, wrap
    unsigned rgba = 0;                 // colour, red in the high byte
    std::string utf8;
    bool operator==(const Op&) const = default;
  };
  // Hands a call to the page now (into an off-screen canvas, or a frame
  // being redrawn).
  void send(const Op& op);
  // Keeps a call for the frame, or sends it at once into an off-screen canvas.
  void add_op(Op op);

  struct Picture {
    bool alive = true;
    std::vector<std::string> files;  // per state, real paths
    bool named = false;              // the page has the files
    float w = 0, h = 0;              // layout units, state 0
  };
  Picture* get(PictureId id);
  const Picture* get(PictureId id) const;
  PictureId add(Picture p);
  // The file to decode for a path: a WebP beside a PNG or JPEG wins (the
  // web build's assets are compressed so).
  std::string prefer_compressed(const std::string& real) const;
  bool skipped() const;
  // A picture file's size in layout units: its master's for a shipped one,
  // else its own pixels'; false when it has none.
  bool layout_size(const std::string& file, float& w, float& h) const;

  const Storage& storage_;
  PictureSizes sizes_;
  std::vector<Picture> pictures_;
  std::map<std::string, PictureId, std::less<>> sprites_;
  Color background_ = colors::black;
  PictureId background_picture_ = kNoPicture;
  bool in_canvas_ = false;
  int canvas_w_ = 0, canvas_h_ = 0;
  int calls_ = 0, last_calls_ = 0;
  bool present_ = true;
  std::vector<Op> frame_, shown_;  // the frame being made, the one the page shows
  Color frame_background_, shown_background_;
  bool shown_any_ = false;
};

}  // namespace mk::web
