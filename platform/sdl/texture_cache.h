// The desktop's pictures and their textures: sprites (a folder of state
// files, loaded on first use), pictures loaded from files at run time, and
// finished canvases. Pictures are PNG, JPEG or WebP files rendered at twice
// their layout size. Each state keeps a texture at the file's own size and
// one fitted to its size on screen, scaled once, so that a frame copies
// pixels one to one instead of filtering them again every frame. Textures
// are destroyed when their picture is released or the cache goes.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/draw.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace mk::sdl {

// The largest picture decoded: a downloaded notation sheet is a column of
// staff rows 793 pixels wide, a few thousand high; 32 M pixels (128 MB
// decoded) leaves room for any real sheet and refuses a picture bomb.
inline constexpr int kMaxPictureSide = 32768;
inline constexpr long long kMaxPicturePixels = 32ll << 20;

class TextureCache {
 public:
  // Pixels per layout unit of the picture files.
  static constexpr float kPictureDensity = 2;

  // One state of a picture.
  struct Image {
    SDL_Surface* source = nullptr;  // decoded pixels, kept for loaded pictures
    SDL_Texture* native = nullptr;  // at the file's own size
    SDL_Texture* fitted = nullptr;  // at its size on screen now
    int w = 0, h = 0;               // the file's size in pixels; 0 unknown yet
    int fitted_w = 0, fitted_h = 0;
    bool failed = false;            // the file does not load
    bool opaque = false;            // no pixel lets anything through
  };
  struct Picture {
    std::string name;
    bool sprite = false;
    bool alive = true;
    int states = 0;
    float w = 0, h = 0;          // layout units, state 0
    std::filesystem::path dir;   // a sprite's folder
    std::vector<Image> images;   // per state; sprites load on first use
  };

  TextureCache(SDL_Renderer* renderer, std::filesystem::path app_files);
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // The sprite of that name (the same id every time); one with no files has
  // no states.
  PictureId sprite(std::string_view name);
  // A picture file, relative to the shipped files or absolute; kNoPicture
  // when it does not load or is too large.
  PictureId load(const std::string& path);
  // A finished canvas: the cache owns its texture from now on.
  PictureId adopt(SDL_Texture* texture, float w, float h, int pixel_w, int pixel_h);
  // Frees a loaded picture or canvas (sprites stay); false when there was
  // nothing to release.
  bool release(PictureId id);

  Picture* get(PictureId id);
  const Picture* get(PictureId id) const;
  int states(PictureId id) const;
  float width(PictureId id) const;
  float height(PictureId id) const;

  // Whether the pixel size of a state is known (read from the file's
  // header without decoding it); false for a file that does not load.
  bool size_known(Picture& p, int state);
  // The state at the file's own size, and scaled to w x h pixels.
  SDL_Texture* native(Picture& p, int state);
  SDL_Texture* fitted(Picture& p, int state, int w, int h);

  // Textures alive now, for leak checks.
  int live_textures() const;

 private:
  PictureId add(Picture p);
  bool load_source(Picture& p, int state);
  void drop_source(Picture& p, Image& im);
  static void free_image(Image& im);

  SDL_Renderer* renderer_;
  std::filesystem::path app_files_;
  std::vector<Picture> pictures_;
  std::map<std::string, PictureId, std::less<>> sprites_;
};

}  // namespace mk::sdl
