/*
 * Turns picture files and finished canvases into renderer textures, addressed by ids that are
 * positions in one growing list. Sprites start as a count of state files and one header read,
 * loaded pictures are decoded at once, and canvases arrive as ready textures. Drawing asks for a
 * state at its own size or at a screen size; a missing texture is then built from decoded pixels,
 * which sprites fetch from their file and drop again afterwards. A state whose file does not
 * decode is marked failed, so that later frames do not try it again.
 */
#include "platform/sdl/texture_cache.h"

#include <SDL.h>
#include <SDL_image.h>

#include "platform/image_size.h"

namespace mk::sdl {

namespace fs = std::filesystem;

namespace {

// Decoded pixels in the one format the scaler and the textures share. A
// picture's size is read from its header first: one that is not a PNG, JPEG
// or WebP, or larger than a picture the app shows, is not decoded at all.
SDL_Surface* load_surface(const fs::path& file) {
  int w = 0, h = 0;
  if (!image_file_size(file, w, h)) return nullptr;
  // Both limits count: 8000 x 8000 passes the side check, but its 64,000,000 pixels exceed the
  // 33,554,432 allowed.
  if (w > kMaxPictureSide || h > kMaxPictureSide ||
      static_cast<long long>(w) * h > kMaxPicturePixels)
    return nullptr;
  SDL_Surface* s = IMG_Load(file.string().c_str());
  if (!s) return nullptr;
  // The conversion makes a new surface, so the loaded one is freed whether or not it succeeds; a
  // failed conversion returns null.
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(s);
  return argb;
}

// Whether every pixel of an ARGB8888 surface is fully opaque.
bool all_opaque(const SDL_Surface* s) {
  for (int y = 0; y < s->h; ++y) {
    // Rows are stepped in bytes by the pitch, which may be larger than four bytes times the width.
    const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x)
      if ((row[x] >> 24) != 0xFF) return false;
  }
  return true;
}

SDL_Texture* make_texture(SDL_Renderer* r, SDL_Surface* s) {
  SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
  if (!t) return nullptr;
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  // Drawn scaled (a picture with a scale, a canvas): smooth scaling.
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  return t;
}

}  // namespace

TextureCache::TextureCache(SDL_Renderer* renderer, fs::path app_files)
    : renderer_(renderer), app_files_(std::move(app_files)) {}

// Must run while the renderer still exists: destroying an SDL renderer frees its textures too, and
// these pointers would then dangle.
TextureCache::~TextureCache() {
  for (auto& p : pictures_)
    for (Image& im : p.images) free_image(im);
}

void TextureCache::free_image(Image& im) {
  if (im.source) SDL_FreeSurface(im.source);
  if (im.fitted && im.fitted != im.native) SDL_DestroyTexture(im.fitted);
  if (im.native) SDL_DestroyTexture(im.native);
  im.source = nullptr;
  im.native = im.fitted = nullptr;
  im.fitted_w = im.fitted_h = 0;
}

// The id is the index, so entries are never erased or reordered. Growing the list may move the
// pictures: a pointer from get() holds only until the next sprite(), load() or adopt() that adds
// one.
PictureId TextureCache::add(Picture p) {
  pictures_.push_back(std::move(p));
  return static_cast<PictureId>(pictures_.size() - 1);
}

// Null for an id out of range, but a released picture is still returned, so callers have to look
// at its alive flag.
TextureCache::Picture* TextureCache::get(PictureId id) {
  if (id < 0 || id >= static_cast<PictureId>(pictures_.size())) return nullptr;
  return &pictures_[static_cast<size_t>(id)];
}

const TextureCache::Picture* TextureCache::get(PictureId id) const {
  if (id < 0 || id >= static_cast<PictureId>(pictures_.size())) return nullptr;
  return &pictures_[static_cast<size_t>(id)];
}

PictureId TextureCache::sprite(std::string_view name) {
  if (auto it = sprites_.find(name); it != sprites_.end()) return it->second;
  Picture p;
  p.name = std::string(name);
  p.sprite = true;
  // A name that would leave the sprite folder has no files.
  bool plain = !name.empty() && name.find('/') == std::string_view::npos &&
               name.find('\\') == std::string_view::npos && name != "." && name != "..";
  if (plain) {
    p.dir = app_files_ / "sprites" / p.name;
    // States are counted up to the first gap: 0.png, 1.png and 3.png give two. With the error
    // code, a missing folder ends the count instead of throwing.
    std::error_code ec;
    while (fs::is_regular_file(p.dir / (std::to_string(p.states) + ".png"), ec)) ++p.states;
    int w = 0, h = 0;
    if (p.states > 0 && image_file_size(p.dir / "0.png", w, h)) {
      // A file of 120 x 80 pixels measures 60 x 40 layout units.
      p.w = static_cast<float>(w) / kPictureDensity;
      p.h = static_cast<float>(h) / kPictureDensity;
    }
  }
  p.images.resize(static_cast<size_t>(p.states));
  if (p.states > 0 && p.w > 0) {
    p.images[0].w = static_cast<int>(p.w * kPictureDensity);
    p.images[0].h = static_cast<int>(p.h * kPictureDensity);
  }
  // A name without files is stored as well, with no states, so its folder is not searched again on
  // the next call.
  PictureId id = add(std::move(p));
  sprites_.emplace(std::string(name), id);
  return id;
}

int TextureCache::states(PictureId id) const {
  const Picture* p = get(id);
  return p && p->alive ? p->states : 0;
}

float TextureCache::width(PictureId id) const {
  const Picture* p = get(id);
  return p && p->alive ? p->w : 0;
}

float TextureCache::height(PictureId id) const {
  const Picture* p = get(id);
  return p && p->alive ? p->h : 0;
}

PictureId TextureCache::load(const std::string& path) {
  if (path.empty() || !renderer_) return kNoPicture;
  fs::path real = fs::path(path).is_absolute() ? fs::path(path) : app_files_ / path;
  std::error_code ec;
  if (!fs::is_regular_file(real, ec)) return kNoPicture;
  SDL_Surface* s = load_surface(real);
  if (!s) return kNoPicture;
  Picture p;
  p.name = path;
  p.states = 1;
  p.w = static_cast<float>(s->w) / kPictureDensity;
  p.h = static_cast<float>(s->h) / kPictureDensity;
  Image im;
  im.source = s;  // kept: the file may change while the picture lives
  im.w = s->w;
  im.h = s->h;
  // Found once here, while the decoded pixels are at hand; an adopted canvas is not examined and
  // stays marked as not opaque.
  im.opaque = all_opaque(s);
  p.images.push_back(im);
  return add(std::move(p));
}

PictureId TextureCache::adopt(SDL_Texture* texture, float w, float h, int pixel_w, int pixel_h) {
  if (!texture) return kNoPicture;
  Picture p;
  p.name = "canvas";
  p.states = 1;
  p.w = w;
  p.h = h;
  Image im;
  im.native = texture;
  // With the pixel size set, fitted() at exactly this size returns the adopted texture itself.
  im.w = pixel_w;
  im.h = pixel_h;
  p.images.push_back(im);
  return add(std::move(p));
}

bool TextureCache::release(PictureId id) {
  Picture* p = get(id);
  if (!p || p->sprite || !p->alive) return false;
  for (Image& im : p->images) free_image(im);
  // The emptied entry stays in the list, so its id is not given to another picture and a second
  // release returns false.
  p->alive = false;
  p->states = 0;
  return true;
}

int TextureCache::live_textures() const {
  int n = 0;
  for (const auto& p : pictures_)
    for (const Image& im : p.images) {
      if (im.native) ++n;
      if (im.fitted && im.fitted != im.native) ++n;
    }
  return n;
}

bool TextureCache::size_known(Picture& p, int state) {
  Image& im = p.images[static_cast<size_t>(state)];
  if (im.failed) return false;
  if (im.w > 0) return true;
  if (!p.sprite || !image_file_size(p.dir / (std::to_string(state) + ".png"), im.w, im.h)) {
    im.failed = true;  // a file that does not load stays absent
    return false;
  }
  return true;
}

bool TextureCache::load_source(Picture& p, int state) {
  Image& im = p.images[static_cast<size_t>(state)];
  if (im.source) return true;
  // Only a sprite can be read again from its file; a canvas has no pixels to offer and ends here.
  if (im.failed || !p.sprite) return false;
  im.source = load_surface(p.dir / (std::to_string(state) + ".png"));
  if (!im.source) {
    im.failed = true;
    return false;
  }
  im.w = im.source->w;
  im.h = im.source->h;
  im.opaque = all_opaque(im.source);
  return true;
}

// A sprite's pixels go once its textures are made: its file can give them
// again should the window's size change.
void TextureCache::drop_source(Picture& p, Image& im) {
  if (p.sprite && im.source) {
    SDL_FreeSurface(im.source);
    im.source = nullptr;
  }
}

SDL_Texture* TextureCache::native(Picture& p, int state) {
  Image& im = p.images[static_cast<size_t>(state)];
  if (im.native || !renderer_) return im.native;
  if (!load_source(p, state)) return nullptr;
  im.native = make_texture(renderer_, im.source);
  // For a sprite this also stops later attempts, because load_source() refuses a failed state.
  if (!im.native) im.failed = true;
  drop_source(p, im);
  return im.native;
}

SDL_Texture* TextureCache::fitted(Picture& p, int state, int w, int h) {
  Image& im = p.images[static_cast<size_t>(state)];
  if (w == im.w && h == im.h) return native(p, state);
  if (im.fitted && im.fitted_w == w && im.fitted_h == h) return im.fitted;
  // Null for a canvas at any size but its own. A sprite is decoded again here for each new size.
  if (!renderer_ || !load_source(p, state)) return nullptr;
  if (im.fitted && im.fitted != im.native) SDL_DestroyTexture(im.fitted);
  // Cleared first, so that if scaling fails the old size fields match nothing and the next call
  // tries again.
  im.fitted = nullptr;
  SDL_Surface* scaled = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (scaled && SDL_SoftStretchLinear(im.source, nullptr, scaled, nullptr) == 0) {
    im.fitted = make_texture(renderer_, scaled);
    im.fitted_w = w;
    im.fitted_h = h;
  }
  if (scaled) SDL_FreeSurface(scaled);
  drop_source(p, im);
  return im.fitted;
}

}  // namespace mk::sdl
