/*
 * Turns UTF-8 text into textures, choosing a font for each character by what the loaded files
 * provide. render looks in its cache first; on a miss, layout splits the text into lines and runs
 * of one face, rasterise draws the runs in white on a transparent surface, and that becomes the
 * texture. measure uses the same layout without drawing, so its sizes agree with render's. Until
 * set_fonts has loaded a face, measure gives 0 by 0 and render gives null. Open font sizes and
 * textures are both kept by latest use, the oldest dropped first.
 */
#include "platform/sdl/text_renderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>

#include "text/utf8.h"

namespace mk::sdl {

namespace {

constexpr size_t kSizesPerFace = 8;
// Glyph coverage is asked at this one size, whatever size the text is drawn at.
constexpr int kProbeSize = 32;

bool is_arabic(char32_t c) {
  return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) ||
         (c >= 0x08A0 && c <= 0x08FF) || (c >= 0xFB50 && c <= 0xFDFF) ||
         (c >= 0xFE70 && c <= 0xFEFF);
}

// Spaces, digits and punctuation stay in the font of the letters around them.
bool is_neutral(char32_t c) {
  if (c < 0x80) return !((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
  return c == 0xA0 || (c >= 0x2000 && c <= 0x206F);
}

}  // namespace

TextRenderer::TextRenderer(SDL_Renderer* renderer) : renderer_(renderer) {}

TextRenderer::~TextRenderer() {
  trim(0);
  if (uncached_.texture) SDL_DestroyTexture(uncached_.texture);
  // The fonts must be closed before TTF_Quit, which may shut the library down.
  for (auto& f : faces_)
    for (auto& [px, font] : f.sizes) TTF_CloseFont(font);
  faces_.clear();
  if (ttf_) TTF_Quit();
}

// Works once: when a face is already loaded, later calls change nothing and return true. A file
// listed for both kinds becomes one face, its index standing in both orders.
bool TextRenderer::set_fonts(const FontFiles& files) {
  if (!faces_.empty()) return true;
  // SDL_ttf counts its users: this reference is given back by the destructor.
  if (!ttf_) {
    if (TTF_Init() != 0) return false;
    ttf_ = true;
  }
  auto face_of = [&](const std::string& file) -> int {
    for (size_t i = 0; i < faces_.size(); ++i)
      if (faces_[i].file == file) return static_cast<int>(i);
    faces_.push_back(Face{file, {}, {}});
    int i = static_cast<int>(faces_.size() - 1);
    // Opening the file at the probe size is the test that it is usable. font() looks the face up
    // by index, so the face is added first and taken out again on failure.
    if (!font(i, kProbeSize)) {
      faces_.pop_back();
      return -1;
    }
    return i;
  };
  for (const auto& file : files.latin)
    if (int i = face_of(file); i >= 0) latin_order_.push_back(i);
  for (const auto& file : files.arabic)
    if (int i = face_of(file); i >= 0) arabic_order_.push_back(i);
  // Each order falls back on the other, so neither is empty once any face is loaded; runs_of
  // relies on this when it takes order.front().
  if (latin_order_.empty()) latin_order_ = arabic_order_;
  if (arabic_order_.empty()) arabic_order_ = latin_order_;
  return !faces_.empty();
}

// Gives the open font of a face at a size, opening it if needed. The pointer belongs to the cache:
// a later call for the same face at another size may close it, so fetch it again and do not keep
// it.
TTF_Font* TextRenderer::font(int face, int px) {
  Face& f = faces_[static_cast<size_t>(face)];
  auto it = f.sizes.find(px);
  if (it != f.sizes.end()) {
    f.recent.remove(px);
    f.recent.push_front(px);
    return it->second;
  }
  TTF_Font* font = TTF_OpenFont(f.file.c_str(), px);
  if (!font) return nullptr;
  TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
  f.sizes.emplace(px, font);
  f.recent.push_front(px);
  // The probe size stays: coverage questions use it.
  while (f.sizes.size() > kSizesPerFace) {
    int old = f.recent.back();
    f.recent.pop_back();
    // Moved to the front instead of closed; the loop then takes the next oldest size.
    if (old == kProbeSize) {
      f.recent.push_front(old);
      continue;
    }
    TTF_CloseFont(f.sizes[old]);
    f.sizes.erase(old);
  }
  return font;
}

bool TextRenderer::provides(int face, char32_t cp) {
  // Face in the high 32 bits, character in the low ones: face 1 with 'A' (0x41) gives 0x100000041.
  unsigned long long key = (static_cast<unsigned long long>(face) << 32) | cp;
  if (auto it = coverage_.find(key); it != coverage_.end()) return it->second;
  TTF_Font* f = font(face, kProbeSize);
  bool has = f && TTF_GlyphIsProvided32(f, static_cast<Uint32>(cp)) != 0;
  coverage_.emplace(key, has);
  return has;
}

std::vector<TextRenderer::Run> TextRenderer::runs_of(const std::u32string& cps, int px) {
  std::vector<Run> runs;
  for (char32_t c : cps) {
    // A neutral character joins the run before it if that face has it, so a space between two
    // Arabic words does not split them. At the start of a text there is no such run, and the Latin
    // order decides.
    if (!runs.empty() && is_neutral(c) && provides(runs.back().face, c)) {
      utf8_append(runs.back().utf8, c);
      continue;
    }
    const std::vector<int>& order = is_arabic(c) ? arabic_order_ : latin_order_;
    // Stands when no face has the character, so it still lands in some run.
    int face = order.front();
    for (int f : order)
      if (provides(f, c)) {
        face = f;
        break;
      }
    if (runs.empty() || runs.back().face != face) runs.push_back(Run{face, "", 0});
    utf8_append(runs.back().utf8, c);
  }
  for (Run& r : runs) {
    int w = 0;
    // Each run is measured whole at the drawing size. If the font cannot be opened, the width
    // stays 0.
    if (TTF_Font* f = font(r.face, px)) TTF_SizeUTF8(f, r.utf8.c_str(), &w, nullptr);
    r.width = w;
  }
  return runs;
}

TextRenderer::Line TextRenderer::line_of(const std::u32string& cps, int px) {
  Line l;
  l.runs = runs_of(cps, px);
  for (const Run& r : l.runs) l.width += r.width;
  return l;
}

TextRenderer::Block TextRenderer::layout(std::string_view utf8, int px, int wrap_px) {
  Block b;
  std::u32string all = utf8_decode(utf8);
  // Starts with one paragraph and adds one at each newline, so "a\n\nb" gives three, the middle
  // one empty.
  std::vector<std::u32string> paragraphs(1);
  for (char32_t c : all) {
    if (c == '\n') {
      paragraphs.emplace_back();
    } else if (c != '\r') {
      paragraphs.back().push_back(c);
    }
  }
  for (const auto& para : paragraphs) {
    if (wrap_px <= 0) {
      b.lines.push_back(line_of(para, px));
      continue;
    }
    // Greedy: as many words as fit; a word wider than the line stands alone.
    std::u32string current;
    size_t i = 0;
    bool any = false;
    // The bound includes the end, so an empty paragraph still makes one pass and a trailing space
    // adds an empty last word. For "a b", i goes 0, 2, 4 and stops. A leading space is lost, as
    // current is still empty after it.
    while (i <= para.size()) {
      size_t j = i;
      while (j < para.size() && para[j] != ' ') ++j;
      std::u32string word(para.begin() + static_cast<long>(i),
                                 para.begin() + static_cast<long>(j));
      std::u32string candidate = current;
      if (!current.empty()) candidate.push_back(' ');
      candidate.insert(candidate.end(), word.begin(), word.end());
      // An empty line takes its word whatever the width, which is how an overlong word gets a line
      // to itself.
      if (current.empty() || line_of(candidate, px).width <= wrap_px) {
        current = std::move(candidate);
      } else {
        b.lines.push_back(line_of(current, px));
        any = true;
        current = std::move(word);
      }
      i = j + 1;
    }
    // An empty paragraph still gives a line, so blank lines keep their height.
    if (!current.empty() || !any) b.lines.push_back(line_of(current, px));
  }
  // Line metrics from the fonts the text uses, so that Latin text is not
  // spaced for the taller Arabic font.
  std::vector<int> used;
  for (const Line& l : b.lines)
    for (const Run& r : l.runs)
      if (std::find(used.begin(), used.end(), r.face) == used.end()) used.push_back(r.face);
  // Text of newlines alone has no runs; the first Latin face then sets the line height.
  if (used.empty() && !latin_order_.empty()) used.push_back(latin_order_.front());
  int descent = 0;
  for (int f : used)
    if (TTF_Font* font_at = font(f, px)) {
      b.ascent = std::max(b.ascent, TTF_FontAscent(font_at));
      // SDL_ttf gives the descent as a negative number: ascent 20 and descent -5 make a line of
      // 25.
      descent = std::max(descent, -TTF_FontDescent(font_at));
    }
  b.line_height = std::max(1, b.ascent + descent);
  for (const Line& l : b.lines) b.width = std::max(b.width, l.width);
  b.height = b.line_height * static_cast<int>(b.lines.size());
  return b;
}

SDL_Surface* TextRenderer::rasterise(const Block& b, int px, int align) {
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, b.width), std::max(1, b.height),
                                                    32, SDL_PIXELFORMAT_ARGB8888);
  if (!out) return nullptr;
  // Transparent white rather than black, so that smoothing at the letters' edges when the texture
  // is scaled mixes in no dark colour.
  SDL_FillRect(out, nullptr, SDL_MapRGBA(out->format, 255, 255, 255, 0));
  const SDL_Color white{255, 255, 255, 255};
  int y = 0;
  for (const Line& l : b.lines) {
    // align is 0 for left, 1 for centre, 2 for right: a line of 60 in a block of 100 starts at 0,
    // 20 or 40.
    int x = (b.width - l.width) * align / 2;
    for (const Run& r : l.runs) {
      TTF_Font* f = font(r.face, px);
      if (f && !r.utf8.empty()) {
        if (SDL_Surface* s = TTF_RenderUTF8_Blended(f, r.utf8.c_str(), white)) {
          // Copied as they are: blending onto the transparent canvas would
          // darken the edges of the white letters.
          SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
          // Puts all runs on one baseline: a font with ascent 20 in a line of ascent 26 starts 6
          // pixels lower.
          SDL_Rect dst{x, y + b.ascent - TTF_FontAscent(f), s->w, s->h};
          SDL_BlitSurface(s, nullptr, out, &dst);
          SDL_FreeSurface(s);
        }
      }
      x += r.width;
    }
    y += b.line_height;
  }
  return out;
}

void TextRenderer::measure(std::string_view utf8, int px, int wrap_px, int& w, int& h) {
  w = h = 0;
  if (faces_.empty() || utf8.empty()) return;
  Block b = layout(utf8, std::max(1, px), wrap_px);
  w = b.width;
  h = b.height;
}

// The result and its texture stay owned by this class. A later render or set_capacity call may
// destroy the texture, so use it before making one. Null means there is nothing to draw or a step
// failed; failures are not cached, so the next call tries again.
const TextRenderer::Rendered* TextRenderer::render(std::string_view utf8, int px, int wrap_px,
                                                   int align) {
  if (faces_.empty() || utf8.empty() || !renderer_) return nullptr;
  px = std::max(1, px);
  align = std::clamp(align, 0, 2);
  std::string key(utf8);
  // Keeps text and numbers apart: without it "a" at size 12 and "a1" at size 2 would share a key.
  key += '\0';
  key += std::to_string(px) + ',' + std::to_string(wrap_px) + ',' + std::to_string(align);
  if (auto it = index_.find(key); it != index_.end()) {
    // splice moves the node without copying it, so the iterators in index_ stay valid.
    lru_.splice(lru_.begin(), lru_, it->second);
    return &lru_.front().rendered;
  }
  Block b = layout(utf8, px, wrap_px);
  if (b.width <= 0) return nullptr;
  SDL_Surface* s = rasterise(b, px, align);
  if (!s) return nullptr;
  ++rasterised_;
  Rendered r;
  r.texture = SDL_CreateTextureFromSurface(renderer_, s);
  r.w = s->w;
  r.h = s->h;
  SDL_FreeSurface(s);
  if (!r.texture) return nullptr;
  SDL_SetTextureBlendMode(r.texture, SDL_BLENDMODE_BLEND);
  // With no cache, one slot holds the latest texture, and each new one replaces it.
  if (capacity_ == 0) {
    if (uncached_.texture) SDL_DestroyTexture(uncached_.texture);
    uncached_ = r;
    return &uncached_;
  }
  // Makes room before adding. capacity_ is not 0 here, so the subtraction cannot wrap.
  trim(capacity_ - 1);
  lru_.push_front(Entry{key, r});
  index_.emplace(std::move(key), lru_.begin());
  return &lru_.front().rendered;
}

void TextRenderer::set_capacity(size_t entries) {
  capacity_ = entries;
  // A lower capacity takes effect at once, destroying the textures least recently used.
  trim(entries);
}

void TextRenderer::trim(size_t keep) {
  while (lru_.size() > keep) {
    Entry& e = lru_.back();
    if (e.rendered.texture) SDL_DestroyTexture(e.rendered.texture);
    // Must come before pop_back, since the key lives in the entry being removed.
    index_.erase(e.key);
    lru_.pop_back();
  }
}

}  // namespace mk::sdl
