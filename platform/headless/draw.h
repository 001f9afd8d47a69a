// Headless drawing: nothing is rendered; every frame's drawing calls are kept
// as a display list that tests and the scenario runner read.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/draw.h"

namespace mk::headless {

struct DrawItem {
  enum class Kind { background, picture, text, rect, circle } kind = Kind::picture;
  std::string name;  // sprite name or picture file; the text for text items
  int state = 0;
  float x = 0, y = 0, w = 0, h = 0;  // w is the radius for circles
  float opacity = 1;
  float scale = 1;
  Color color{};
};

class HeadlessDraw : public Draw {
 public:
  // `app_files` is where sprites ("sprites/NAME/STATE.png") and shipped
  // pictures are looked up; a missing file is an absent picture.
  explicit HeadlessDraw(std::filesystem::path app_files) : app_files_(std::move(app_files)) {}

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

  // What the last finished frame drew.
  const std::vector<DrawItem>& last_frame() const { return last_; }
  // Pictures loaded and not yet released (tests check for leaks).
  int loaded_pictures() const;
  const std::string& picture_name(PictureId id) const;

 private:
  struct Picture {
    std::string name;
    bool sprite = false;
    bool loaded = true;  // false once released
    int states = 0;
    float w = 0, h = 0;
  };
  std::vector<DrawItem>& target() { return in_canvas_ ? canvas_ : current_; }

  std::filesystem::path app_files_;
  std::vector<Picture> pictures_;
  std::map<std::string, PictureId, std::less<>> sprites_;
  std::vector<DrawItem> current_, last_, canvas_;
  DrawItem background_ = make_background();
  static DrawItem make_background() {
    DrawItem d;
    d.kind = DrawItem::Kind::background;
    return d;
  }
  bool in_canvas_ = false;
  int canvas_w_ = 0, canvas_h_ = 0;
};

// Width and height of a PNG file from its header, in pixels; false when the
// file is not a PNG.
bool png_size(const std::filesystem::path& path, int& width, int& height);

}  // namespace mk::headless
