/*
 * Collects the draw calls of a frame as a list of Op values and hands them to the page's
 * JavaScript when the frame ends, unless the list and background equal what is already shown. The
 * drawing methods belong between begin_frame(), which empties the list, and end_frame(), which
 * compares and sends it. Between canvas_begin() and canvas_end() the same methods send at once,
 * and the result becomes a picture. A PictureId is an index into pictures_ and also the number by
 * which the page knows the picture.
 */
#include "platform/web/draw.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/image_size.h"

// The drawing side lives in js/draw.js (MKWeb.draw).
EM_JS(void, mk_js_draw_image, (int id, int state, const char* path, float w, float h), {
  MKWeb.draw.image(id, state, UTF8ToString(path), w, h);
});
EM_JS(void, mk_js_draw_release, (int id), { MKWeb.draw.release(id); });
EM_JS(void, mk_js_draw_begin, (int r, int g, int b, int a), { MKWeb.draw.begin(r, g, b, a); });
EM_JS(void, mk_js_draw_end, (), { MKWeb.draw.end(); });
// Truth values cross as 0 or 1 and are turned back into booleans on the JavaScript side.
EM_JS(void, mk_js_draw_picture,
      (int id, int state, float x, float y, float w, float h, float opacity, int flip_x, int flip_y,
       float angle),
      { MKWeb.draw.picture(id, state, x, y, w, h, opacity, flip_x !== 0, flip_y !== 0, angle); });
EM_JS(void, mk_js_draw_text,
      (const char* text, float x, float y, float size, int r, int g, int b, int a, int halign,
       int valign, float wrap),
      { MKWeb.draw.text(UTF8ToString(text), x, y, size, r, g, b, a, halign, valign, wrap); });
EM_JS(void, mk_js_draw_rect, (float x, float y, float w, float h, int r, int g, int b, int a), {
  MKWeb.draw.rect(x, y, w, h, r, g, b, a);
});
EM_JS(void, mk_js_draw_circle, (float cx, float cy, float radius, int r, int g, int b, int a), {
  MKWeb.draw.circle(cx, cy, radius, r, g, b, a);
});
EM_JS(void, mk_js_canvas_begin, (int w, int h), { MKWeb.draw.canvasBegin(w, h); });
EM_JS(void, mk_js_canvas_end, (int id), { MKWeb.draw.canvasEnd(id); });
EM_JS(void, mk_js_draw_density, (double density), { MKWeb.draw.maxScale = density; });
// A yes makes end_frame() send the frame again although nothing in it has changed.
EM_JS(int, mk_js_draw_wants, (), { return MKWeb.draw.wants() ? 1 : 0; });

namespace mk::web {

namespace fs = std::filesystem;

namespace {

// Layout units of text at scale 1 per em, as on the desktop.
constexpr float kEmUnits = 20;
// The list of the shipped pictures' sizes (scripts/web.sh writes it): a few
// hundred lines; a larger file is not the list.
constexpr std::streamsize kMaxSizesBytes = 1 << 20;

}  // namespace

WebDraw::WebDraw(const Storage& storage) : storage_(storage) {
  std::ifstream in(storage_.app_files() / "pictures.txt", std::ios::binary);
  std::string text(static_cast<size_t>(kMaxSizesBytes), '\0');
  in.read(text.data(), kMaxSizesBytes);
  // Cuts the buffer to what was really read; a missing file leaves an empty text.
  text.resize(static_cast<size_t>(std::max<std::streamsize>(0, in.gcount())));
  // A completely filled buffer means the file reaches the limit and may have been cut off, so it
  // is not parsed and sizes_ stays as it was.
  if (in.gcount() < kMaxSizesBytes) sizes_ = parse_picture_sizes(text);
  // The canvas is drawn at the pictures' own density at most.
  if (sizes_.density > 0) mk_js_draw_density(sizes_.density);
}

// Shipped pictures are looked up in the size list by their path below the app folder; others, and
// those not listed, are measured by image_file_size(). On failure w and h are left untouched.
bool WebDraw::layout_size(const std::string& file, float& w, float& h) const {
  // The closing slash keeps a neighbour such as "/app2/x" from matching "/app", and makes the
  // remainder start without a slash, as a relative key.
  const std::string root = storage_.app_files().string() + "/";
  int pw = 0, ph = 0;
  if (file.compare(0, root.size(), root) == 0) {
    if (auto it = sizes_.master.find(std::string_view(file).substr(root.size())); it != sizes_.master.end()) {
      pw = it->second.first;
      ph = it->second.second;
    }
  }
  if (pw == 0 && !image_file_size(file, pw, ph)) return false;
  w = static_cast<float>(pw) / kPictureDensity;
  h = static_cast<float>(ph) / kPictureDensity;
  return true;
}

// Gives null for an id that is negative, out of range or released, so callers test the pointer
// instead of the id.
WebDraw::Picture* WebDraw::get(PictureId id) {
  if (id < 0 || static_cast<size_t>(id) >= pictures_.size()) return nullptr;
  Picture& p = pictures_[static_cast<size_t>(id)];
  return p.alive ? &p : nullptr;
}

const WebDraw::Picture* WebDraw::get(PictureId id) const {
  return const_cast<WebDraw*>(this)->get(id);
}

// Released pictures keep their slot, so an id is not handed out twice and a stale one cannot reach
// a newer picture.
PictureId WebDraw::add(Picture p) {
  pictures_.push_back(std::move(p));
  return static_cast<PictureId>(pictures_.size() - 1);
}

// Picks a ".webp" file of the same name beside the picture when there is one. The extension test
// is case-sensitive, so ".PNG" stays as it is.
std::string WebDraw::prefer_compressed(const std::string& real) const {
  fs::path p(real);
  const auto ext = p.extension().string();
  if (ext == ".png" || ext == ".jpg" || ext == ".jpeg") {
    std::error_code ec;
    fs::path webp = p;
    webp.replace_extension(".webp");
    if (fs::is_regular_file(webp, ec)) return webp.string();
  }
  return real;
}

PictureId WebDraw::sprite(std::string_view name) {
  // Names without files are remembered as well, so the file system is searched once per name;
  // picture() draws nothing for them.
  if (auto it = sprites_.find(name); it != sprites_.end()) return it->second;
  Picture p;
  // A name that would leave the sprite folder has no files.
  const bool safe = !name.empty() && name.find('/') == std::string_view::npos &&
                    name.find('\\') == std::string_view::npos && name != "." && name != "..";
  if (safe) {
    const fs::path dir = storage_.app_files() / "sprites" / std::string(name);
    // States are files numbered from 0, and the first gap ends them: with 0, 1 and 3 present there
    // are two states. A state that exists just as ".webp" counts too.
    for (int state = 0;; ++state) {
      std::string file = prefer_compressed((dir / (std::to_string(state) + ".png")).string());
      std::error_code ec;
      if (!fs::is_regular_file(file, ec)) break;
      p.files.push_back(file);
    }
    // The first state's size serves for all states of the sprite.
    if (!p.files.empty()) layout_size(p.files[0], p.w, p.h);
  }
  PictureId id = add(std::move(p));
  sprites_.emplace(std::string(name), id);
  return id;
}

int WebDraw::picture_states(PictureId id) const {
  const Picture* p = get(id);
  return p ? static_cast<int>(p->files.size()) : 0;
}

float WebDraw::picture_width(PictureId id) const {
  const Picture* p = get(id);
  return p ? p->w : 0;
}

float WebDraw::picture_height(PictureId id) const {
  const Picture* p = get(id);
  return p ? p->h : 0;
}

// Each call adds a new picture, even for a path loaded before; the caller gives it back with
// release_picture().
PictureId WebDraw::load_picture(const std::string& path) {
  // An absolute path is a file of the storage (a downloaded sheet) as the
  // app hands it over; others are shipped files.
  std::optional<fs::path> real =
      fs::path(path).is_absolute() ? std::optional<fs::path>(path) : storage_.resolve_app_file(path);
  if (!real) return kNoPicture;
  Picture p;
  p.files.push_back(prefer_compressed(real->string()));
  // Checked before add(), so a file that cannot be measured takes up no slot.
  if (!layout_size(p.files[0], p.w, p.h)) return kNoPicture;
  return add(std::move(p));
}

void WebDraw::release_picture(PictureId id) {
  Picture* p = get(id);
  if (!p) return;
  // From here on get() refuses the id, which makes a second release do nothing.
  p->alive = false;
  p->files.clear();
  mk_js_draw_release(id);
  for (auto it = sprites_.begin(); it != sprites_.end(); ++it)
    if (it->second == id) {
      // The name is forgotten as well, so the next sprite() call for it looks at the files again
      // and gets a new id. The loop must stop here, as the iterator is no longer valid.
      sprites_.erase(it);
      break;
    }
}

// Drawing into a canvas goes on even when the frame is not presented, because its picture is kept
// for later frames.
bool WebDraw::skipped() const { return !present_ && !in_canvas_; }

namespace {

// Red lands in the top byte: {220, 30, 40, 255} becomes 0xDC1E28FF, and channel(rgba, 24) gives
// 220 back. Widening to unsigned first keeps the shift by 24 out of the sign bit.
unsigned pack(Color c) {
  return (unsigned{c.r} << 24) | (unsigned{c.g} << 16) | (unsigned{c.b} << 8) | unsigned{c.a};
}
// One channel of a packed colour: 24 red, 16 green, 8 blue, 0 alpha.
int channel(unsigned rgba, int shift) { return static_cast<int>((rgba >> shift) & 255); }

}  // namespace

// The meaning of v and flags depends on the kind, so the order here must match the method that
// fills them: picture() puts x, y, width, height, opacity and angle in v, and text() puts x, y,
// size and wrap width.
void WebDraw::send(const Op& op) {
  switch (op.kind) {
    case Op::picture:
      mk_js_draw_picture(op.id, op.state, op.v[0], op.v[1], op.v[2], op.v[3], op.v[4], (op.flags & 1) != 0,
                         (op.flags & 2) != 0, op.v[5]);
      break;
    case Op::text:
      mk_js_draw_text(op.utf8.c_str(), op.v[0], op.v[1], op.v[2], channel(op.rgba, 24), channel(op.rgba, 16), channel(op.rgba, 8), channel(op.rgba, 0),
                      op.flags & 3, op.flags >> 2, op.v[3]);
      break;
    case Op::rect:
      mk_js_draw_rect(op.v[0], op.v[1], op.v[2], op.v[3], channel(op.rgba, 24), channel(op.rgba, 16), channel(op.rgba, 8), channel(op.rgba, 0));
      break;
    case Op::circle:
      mk_js_draw_circle(op.v[0], op.v[1], op.v[2], channel(op.rgba, 24), channel(op.rgba, 16), channel(op.rgba, 8), channel(op.rgba, 0));
      break;
  }
}

void WebDraw::begin_frame() {
  calls_ = 0;
  frame_.clear();
  // Taken once per frame, so a set_background() call in the middle of a frame shows from the next
  // one.
  frame_background_ = background_;
  if (skipped()) return;
  // Added first, so it lies behind everything else, and stretched to the whole layout: a picture
  // 640 wide gets a horizontal scale of 1280 / 640 = 2. It counts as a call like any other.
  if (background_picture_ != kNoPicture) {
    const Picture* p = get(background_picture_);
    if (p && p->w > 0 && p->h > 0)
      picture(background_picture_, 0, 0,
              PictureStyle{0, 1, kLayoutWidth / p->w, kLayoutHeight / p->h, 0});
  }
}

void WebDraw::end_frame() {
  last_calls_ = calls_;
  if (skipped()) return;
  const Color& b = frame_background_;
  const Color& s = shown_background_;
  // shown_any_ forces the first frame out, when there is nothing yet to compare with.
  const bool same = shown_any_ && frame_ == shown_ && b.r == s.r && b.g == s.g && b.b == s.b && b.a == s.a;
  if (same && !mk_js_draw_wants()) return;
  mk_js_draw_begin(b.r, b.g, b.b, b.a);
  for (const Op& op : frame_) send(op);
  mk_js_draw_end();
  // Keeps the sent list for the next comparison without copying it; the older one left in frame_
  // is emptied by begin_frame().
  std::swap(frame_, shown_);
  shown_background_ = frame_background_;
  shown_any_ = true;
}

void WebDraw::set_background(Color color, PictureId picture) {
  background_ = color;
  background_picture_ = picture;
}

void WebDraw::picture(PictureId id, float x, float y, const PictureStyle& style) {
  Picture* p = get(id);
  if (!p || p->files.empty() || style.opacity <= 0 || p->w <= 0) return;
  // Counted before the skip test, so the number is the same whether or not the frame is presented.
  ++calls_;
  if (skipped()) return;
  const int n = static_cast<int>(p->files.size());
  // The first draw of a picture names its files to the page, which decodes
  // them as they are drawn.
  if (!p->named) {
    // All states are named together, so a later change of state needs no further naming.
    p->named = true;
    for (int s = 0; s < n; ++s) mk_js_draw_image(id, s, p->files[static_cast<size_t>(s)].c_str(), p->w, p->h);
  }
  Op op;
  op.kind = Op::picture;
  op.id = id;
  // Wraps any state into 0 to n - 1, negative ones too: with three states, 7 gives 1 and -1 gives
  // 2.
  op.state = ((style.state % n) + n) % n;
  op.v[0] = x;
  op.v[1] = y;
  // A negative scale mirrors: the size takes its absolute value and the sign goes into flags. A
  // picture 100 wide at xscale -2 is drawn 200 wide with bit 1 set.
  op.v[2] = p->w * std::fabs(style.xscale);
  op.v[3] = p->h * std::fabs(style.yscale);
  op.v[4] = std::min(style.opacity, 1.0f);
  op.v[5] = style.angle;
  op.flags = (style.xscale < 0 ? 1 : 0) | (style.yscale < 0 ? 2 : 0);
  add_op(std::move(op));
}

void WebDraw::text(std::string_view utf8, float x, float y, const TextStyle& style) {
  if (utf8.empty() || style.color.a == 0 || style.scale <= 0) return;
  ++calls_;
  if (skipped()) return;
  Op op;
  op.kind = Op::text;
  // Copied, because the op is sent at the end of the frame, when the caller's text may be gone.
  op.utf8 = std::string(utf8);
  op.v[0] = x;
  op.v[1] = y;
  // A scale of 1.5 gives a size of 30 units.
  op.v[2] = kEmUnits * style.scale;
  op.v[3] = style.wrap_width;
  op.rgba = pack(style.color);
  const int h = style.halign == HAlign::left ? 0 : style.halign == HAlign::center ? 1 : 2;
  const int v = style.valign == VAlign::top ? 0 : style.valign == VAlign::middle ? 1 : 2;
  // The low two bits hold the horizontal choice and those above the vertical one: centre and
  // middle give 1 | 4 = 5, which send() splits into 5 & 3 = 1 and 5 >> 2 = 1.
  op.flags = h | (v << 2);
  add_op(std::move(op));
}

void WebDraw::fill_rect(const Rect& r, Color c) {
  // What would leave no mark is dropped before it is counted.
  if (c.a == 0 || r.w <= 0 || r.h <= 0) return;
  ++calls_;
  if (skipped()) return;
  Op op;
  op.kind = Op::rect;
  op.v[0] = static_cast<float>(r.x);
  op.v[1] = static_cast<float>(r.y);
  op.v[2] = static_cast<float>(r.w);
  op.v[3] = static_cast<float>(r.h);
  op.rgba = pack(c);
  add_op(std::move(op));
}

void WebDraw::fill_circle(float cx, float cy, float radius, Color c) {
  if (c.a == 0 || radius <= 0) return;
  ++calls_;
  if (skipped()) return;
  Op op;
  op.kind = Op::circle;
  op.v[0] = cx;
  op.v[1] = cy;
  op.v[2] = radius;
  op.rgba = pack(c);
  add_op(std::move(op));
}

// Ops for a canvas stay out of frame_, so they play no part in the comparison in end_frame().
void WebDraw::add_op(Op op) {
  // Drawing into an off-screen canvas happens at once.
  if (in_canvas_) send(op);
  else frame_.push_back(std::move(op));
}

void WebDraw::canvas_begin(int width, int height) {
  // Sizes are forced into 1 to 8192: 0 becomes 1 and 10000 becomes 8192. canvas_end() gives the
  // picture these adjusted sizes, not the requested ones.
  canvas_w_ = std::clamp(width, 1, 8192);
  canvas_h_ = std::clamp(height, 1, 8192);
  in_canvas_ = true;
  mk_js_canvas_begin(canvas_w_, canvas_h_);
}

PictureId WebDraw::canvas_end() {
  if (!in_canvas_) return kNoPicture;
  in_canvas_ = false;
  Picture p;
  // One entry is needed all the same: picture() draws nothing for a picture without files, and the
  // number of entries is its number of states.
  p.files.push_back("");  // its pixels are the canvas's; nothing to decode
  p.w = static_cast<float>(canvas_w_);
  p.h = static_cast<float>(canvas_h_);
  PictureId id = add(std::move(p));
  // Marked as named, so that picture() does not announce a file for it.
  pictures_[static_cast<size_t>(id)].named = true;
  mk_js_canvas_end(id);
  return id;
}

}  // namespace mk::web
