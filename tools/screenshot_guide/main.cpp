// maqamkeys-screenshot-guide MAIN.png OUT.png: the README's guide to the main
// screen. Puts a numbered marker on each control of a screenshot of the
// main screen, at the control's place in the layout (core/layout.h), drawn
// with the app's own desktop drawing; the README's guide explains the
// numbers in the same order.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/layout.h"
#include "platform/sdl/draw.h"
#include "platform/sdl/fonts.h"

namespace {

namespace ms = mk::layout::main_screen;

struct Marker {
  double x, y;  // layout units: the marker's centre
};

// The top left corner of a control, a little inside it.
Marker at(const mk::Rect& r) { return {r.x + 6, r.y + 6}; }

// In the README's order.
std::vector<Marker> markers() {
  std::vector<Marker> m;
  for (const auto& c : ms::kNav) m.push_back(at(c.r));                     // 1-8 the screens
  m.push_back(at(ms::kVolumeUp.r));                                         // 9 volume
  m.push_back({ms::kSliderPanel.x + 8, ms::kSliderPanel.y + 6});            // 10 sliders
  m.push_back(at(ms::kGotoEkaa.r));                                         // 11 rhythms
  m.push_back(at(ms::rhythm_slot(0)));                                      // 12 rhythm slots
  m.push_back(at(ms::kDisplay));                                            // 13 display
  m.push_back({ms::kMiniKeys.x + 4, ms::kMiniKeys.y + 24});                 // 14 quarter tones
  m.push_back(at(ms::kPlay));                                               // 15 transport
  m.push_back(at(ms::kModifiers[0].r));                                     // 16 modifiers
  m.push_back(at(ms::kSamble.r));                                           // 17 key names
  m.push_back(at(ms::kGotoTone.r));                                         // 18 instruments
  m.push_back(at(ms::kGotoMkamat.r));                                       // 19 maqams
  m.push_back(at(ms::kMkamSwitch.r));                                       // 20 maqam switch
  m.push_back({ms::kBendTrack.x - 4, ms::kBendTrack.y - 8});                // 21 pitch bend
  m.push_back(at(ms::instrument_slot(0)));                                  // 22 instrument slots
  m.push_back({40, 620});                                                   // 23 the keyboard
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: maqamkeys-screenshot-guide MAIN.png OUT.png\n");
    return 2;
  }
  int w = 0, h = 0;
  if (SDL_Surface* in = IMG_Load(argv[1])) {
    w = in->w;
    h = in->h;
    SDL_FreeSurface(in);
  } else {
    std::fprintf(stderr, "cannot read %s: %s\n", argv[1], IMG_GetError());
    return 2;
  }
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* r = s ? SDL_CreateSoftwareRenderer(s) : nullptr;
  if (!r) {
    std::fprintf(stderr, "cannot draw: %s\n", SDL_GetError());
    return 2;
  }
  int code = 0;
  {
    mk::sdl::SdlDraw draw(r, {});
    draw.set_view(mk::sdl::Viewport::fit(w, h, w, h));
    if (!draw.set_fonts(mk::sdl::find_fonts(""))) {
      std::fprintf(stderr, "no font found\n");
      code = 2;
    }
    // The screenshot is the background; the markers go over it.
    draw.begin_frame();
    draw.set_background(mk::colors::black, draw.load_picture(std::filesystem::absolute(argv[1]).string()));
    const std::vector<Marker> m = markers();
    for (size_t i = 0; i < m.size(); ++i) {
      const float x = static_cast<float>(m[i].x), y = static_cast<float>(m[i].y);
      draw.fill_circle(x, y, 15, mk::Color{20, 16, 12, 235});
      draw.fill_circle(x, y, 13, mk::Color{250, 205, 80, 255});
      mk::TextStyle ts;
      ts.color = mk::Color{20, 16, 12, 255};
      ts.scale = 0.75f;
      ts.halign = mk::HAlign::center;
      ts.valign = mk::VAlign::middle;
      draw.text(std::to_string(i + 1), x, y, ts);
    }
    draw.end_frame();
    draw.finish_frame();
  }
  SDL_RenderPresent(r);
  if (code == 0 && IMG_SavePNG(s, argv[2]) != 0) {
    std::fprintf(stderr, "cannot write %s: %s\n", argv[2], IMG_GetError());
    code = 1;
  }
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(s);
  return code;
}
