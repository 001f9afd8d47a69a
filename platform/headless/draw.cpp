/*
 * Turns drawing calls into a list of items instead of pixels. Sprites, loaded pictures and
 * finished canvases share one table, pictures_, whose index is the picture id. Between begin_frame
 * and end_frame the calls append to current_, or to canvas_ while a canvas is open, and end_frame
 * publishes the list as last_.
 */
#include "platform/headless/draw.h"

#include <fstream>

namespace mk::headless {

namespace fs = std::filesystem;

// Reads just the first 24 bytes: the signature, the first chunk's length and type, then width and
// height. On false, width and height are left untouched.
bool png_size(const fs::path& path, int& width, int& height) {
  std::ifstream in(path, std::ios::binary);
  unsigned char h[24];
  if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return false;
  static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  for (int i = 0; i < 8; ++i)
    if (h[i] != sig[i]) return false;
  // PNG stores numbers with the high byte first: bytes 0, 0, 5, 0 give 5 * 256 = 1280.
  width = (h[16] << 24) | (h[17] << 16) | (h[18] << 8) | h[19];
  height = (h[20] << 24) | (h[21] << 16) | (h[22] << 8) | h[23];
  return true;
}

// Pictures are rendered at twice their layout size.
constexpr float kPixelsPerUnit = 2;

// The first request for a name looks at the files and the result is kept, so files added later are
// not noticed. A name with no files gets an id too, with 0 states and size 0.
PictureId HeadlessDraw::sprite(std::string_view name) {
  if (auto it = sprites_.find(name); it != sprites_.end()) return it->second;
  Picture p;
  p.name = std::string(name);
  p.sprite = true;
  std::error_code ec;
  // States are counted from 0.png up to the first gap: with 0.png, 1.png and 3.png there are two.
  fs::path dir = app_files_ / "sprites" / p.name;
  while (fs::is_regular_file(dir / (std::to_string(p.states) + ".png"), ec)) ++p.states;
  int w = 0, h = 0;
  if (p.states > 0 && png_size(dir / "0.png", w, h)) {
    p.w = w / kPixelsPerUnit;
    p.h = h / kPixelsPerUnit;
  }
  PictureId id = static_cast<PictureId>(pictures_.size());
  pictures_.push_back(p);
  sprites_.emplace(p.name, id);
  return id;
}

int HeadlessDraw::picture_states(PictureId id) const {
  if (id < 0 || id >= static_cast<PictureId>(pictures_.size())) return 0;
  return pictures_[static_cast<size_t>(id)].states;
}

float HeadlessDraw::picture_width(PictureId id) const {
  if (id < 0 || id >= static_cast<PictureId>(pictures_.size())) return 0;
  return pictures_[static_cast<size_t>(id)].w;
}

float HeadlessDraw::picture_height(PictureId id) const {
  if (id < 0 || id >= static_cast<PictureId>(pictures_.size())) return 0;
  return pictures_[static_cast<size_t>(id)].h;
}

const std::string& HeadlessDraw::picture_name(PictureId id) const {
  static const std::string none;
  if (id < 0 || id >= static_cast<PictureId>(pictures_.size())) return none;
  return pictures_[static_cast<size_t>(id)].name;
}

// Every call makes a new id, even for a path already loaded, so each needs its own release.
PictureId HeadlessDraw::load_picture(const std::string& path) {
  fs::path real = fs::path(path).is_absolute() ? fs::path(path) : app_files_ / path;
  std::error_code ec;
  if (!fs::is_regular_file(real, ec)) return kNoPicture;
  Picture p;
  p.name = path;
  p.states = 1;
  int w = 0, h = 0;
  // When the header is not that of a PNG the size stays 0, but the picture still counts as loaded.
  if (png_size(real, w, h)) {
    p.w = w / kPixelsPerUnit;
    p.h = h / kPixelsPerUnit;
  }
  pictures_.push_back(p);
  return static_cast<PictureId>(pictures_.size() - 1);
}

void HeadlessDraw::release_picture(PictureId id) {
  if (id < 0 || id >= static_cast<PictureId>(pictures_.size())) return;
  Picture& p = pictures_[static_cast<size_t>(id)];
  // Only marked, not erased: erasing would shift the ids of all later pictures. Sprites are
  // unaffected.
  if (!p.sprite) p.loaded = false;
}

int HeadlessDraw::loaded_pictures() const {
  int n = 0;
  for (const auto& p : pictures_)
    if (!p.sprite && p.loaded) ++n;
  return n;
}

void HeadlessDraw::begin_frame() {
  current_.clear();
  // The background is the first item of each frame, which set_background relies on.
  current_.push_back(background_);
}

// The swap leaves the older list in current_ until the next begin_frame clears it.
void HeadlessDraw::end_frame() { last_.swap(current_); }

void HeadlessDraw::set_background(Color color, PictureId picture) {
  background_ = make_background();
  background_.color = color;
  background_.name = picture_name(picture);
  // A frame already begun takes the new background too, in place of the one at its front.
  if (!current_.empty() && current_.front().kind == DrawItem::Kind::background)
    current_.front() = background_;
}

void HeadlessDraw::picture(PictureId id, float x, float y, const PictureStyle& style) {
  if (id < 0 || id >= static_cast<PictureId>(pictures_.size())) return;
  const Picture& p = pictures_[static_cast<size_t>(id)];
  // Released pictures draw nothing; a sprite without files is still listed, with size 0.
  if (!p.sprite && !p.loaded) return;
  DrawItem it;
  it.kind = DrawItem::Kind::picture;
  it.name = p.name;
  it.state = style.state;
  it.x = x;
  it.y = y;
  // Layout size after scaling: an image 200 pixels wide is 100 units, and xscale 0.5 makes it 50.
  it.w = p.w * style.xscale;
  it.h = p.h * style.yscale;
  it.opacity = style.opacity;
  it.scale = style.xscale;
  target().push_back(std::move(it));
}

// Alignment and wrap width are not recorded, so x and y are the anchor as passed in, and w and h
// stay 0.
void HeadlessDraw::text(std::string_view utf8, float x, float y, const TextStyle& style) {
  DrawItem it;
  it.kind = DrawItem::Kind::text;
  it.name = std::string(utf8);
  it.x = x;
  it.y = y;
  it.scale = style.scale;
  it.color = style.color;
  target().push_back(std::move(it));
}

void HeadlessDraw::fill_rect(const Rect& r, Color color) {
  DrawItem it;
  it.kind = DrawItem::Kind::rect;
  it.x = r.x;
  it.y = r.y;
  it.w = r.w;
  it.h = r.h;
  it.color = color;
  it.opacity = color.a / 255.0f;
  target().push_back(std::move(it));
}

void HeadlessDraw::fill_circle(float cx, float cy, float radius, Color color) {
  DrawItem it;
  it.kind = DrawItem::Kind::circle;
  it.x = cx;
  it.y = cy;
  it.w = radius;
  it.color = color;
  it.opacity = color.a / 255.0f;
  target().push_back(std::move(it));
}

void HeadlessDraw::canvas_begin(int width, int height) {
  in_canvas_ = true;
  canvas_.clear();
  canvas_w_ = width;
  canvas_h_ = height;
}

PictureId HeadlessDraw::canvas_end() {
  in_canvas_ = false;
  Picture p;
  // The items themselves are dropped; only their number survives, in the name, as in "canvas:3
  // items".
  p.name = "canvas:" + std::to_string(canvas_.size()) + " items";
  p.states = 1;
  // Already in the caller's units, so not divided by kPixelsPerUnit as file sizes are.
  p.w = static_cast<float>(canvas_w_);
  p.h = static_cast<float>(canvas_h_);
  pictures_.push_back(p);
  canvas_.clear();
  return static_cast<PictureId>(pictures_.size() - 1);
}

}  // namespace mk::headless
