// maqamkeys-screenshot-check FILE.png: exit 0 when the picture shows a drawn
// screen, 1 when it is blank (one colour, or nearly: a black window with a
// line of text is still blank), 2 when it cannot be read. Prints what it
// found.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <unordered_map>

namespace {

// A drawn intro has its picture, buttons and texts: many colours, and no
// colour covers nearly all of it. A blank window with one message line has
// a few dozen colours (the text's edges) on one colour that covers > 95 %.
constexpr size_t kMinColours = 64;
constexpr double kMaxShareOfOneColour = 0.95;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: maqamkeys-screenshot-check FILE.png\n");
    return 2;
  }
  SDL_Surface* loaded = IMG_Load(argv[1]);
  if (!loaded) {
    std::fprintf(stderr, "cannot read %s: %s\n", argv[1], IMG_GetError());
    return 2;
  }
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!s) return 2;
  std::unordered_map<Uint32, size_t> count;
  for (int y = 0; y < s->h; ++y) {
    const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x) ++count[row[x] | 0xff000000u];  // opacity aside
  }
  size_t most = 0;
  for (const auto& [colour, n] : count) most = n > most ? n : most;
  const double total = static_cast<double>(s->w) * s->h;
  const double share = total > 0 ? static_cast<double>(most) / total : 1;
  std::printf("%s: %dx%d pixels, %zu colours, the commonest covers %.1f %%\n", argv[1], s->w, s->h,
              count.size(), share * 100);
  SDL_FreeSurface(s);
  if (count.size() < kMinColours || share > kMaxShareOfOneColour) {
    std::printf("blank: the screen was not drawn\n");
    return 1;
  }
  return 0;
}
