// Text for the desktop renderer: UTF-8 laid out in the order given (Arabic
// arrives shaped and in display order), each letter from the first font of
// its kind that has it, rasterised at the real output size and kept as a
// texture in a bounded cache (least recently used goes first), so that a
// frame does not rasterise static texts again.
#pragma once

#include <cstddef>
#include <list>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/sdl/fonts.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace mk::sdl {

class TextRenderer {
 public:
  explicit TextRenderer(SDL_Renderer* renderer);
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  // Opens the fonts; false when none opens (text then draws nothing).
  bool set_fonts(const FontFiles& files);
  bool has_fonts() const { return !faces_.empty(); }

  struct Rendered {
    SDL_Texture* texture = nullptr;  // white text on transparent; tint it
    int w = 0, h = 0;                // pixels
  };
  // The text at `px` pixels per em, broken into lines no wider than
  // `wrap_px` when it is > 0, lines aligned left (0), centred (1) or right
  // (2) within the block. Null for an empty text or without fonts. The
  // texture stays valid until the next call.
  const Rendered* render(std::string_view utf8, int px, int wrap_px, int align = 0);
  // Width and height in pixels without rasterising.
  void measure(std::string_view utf8, int px, int wrap_px, int& w, int& h);

  // Cache bound in entries; 0 keeps nothing between calls.
  void set_capacity(size_t entries);
  size_t cached() const { return lru_.size(); }
  // Texts rasterised so far (cache misses).
  long long rasterised() const { return rasterised_; }

 private:
  struct Face {
    std::string file;
    std::map<int, TTF_Font*> sizes;  // px -> font, a few kept
    std::list<int> recent;           // most recent size first
  };
  struct Run {
    int face = 0;
    std::string utf8;
    int width = 0;
  };
  struct Line {
    std::vector<Run> runs;
    int width = 0;
  };
  struct Block {
    std::vector<Line> lines;
    int width = 0, line_height = 0, ascent = 0, height = 0;
  };
  struct Entry {
    std::string key;
    Rendered rendered;
  };

  TTF_Font* font(int face, int px);
  bool provides(int face, char32_t cp);
  std::vector<Run> runs_of(const std::u32string& cps, int px);
  Line line_of(const std::u32string& cps, int px);
  Block layout(std::string_view utf8, int px, int wrap_px);
  SDL_Surface* rasterise(const Block& b, int px, int align);
  void trim(size_t keep);

  SDL_Renderer* renderer_;
  bool ttf_ = false;
  std::vector<Face> faces_;
  std::vector<int> latin_order_, arabic_order_;
  std::unordered_map<unsigned long long, bool> coverage_;
  std::list<Entry> lru_;
  std::unordered_map<std::string, std::list<Entry>::iterator> index_;
  size_t capacity_ = 512;
  long long rasterised_ = 0;
  Rendered uncached_;
};

}  // namespace mk::sdl
