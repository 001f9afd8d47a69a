// maqamkeys-screenshot-check FILE.png: exit 0 when the picture shows a drawn
// screen, 1 when it is blank (one colour, or nearly: a black window with a
// line of text is still blank), 2 when it cannot be read. Prints what it
// found.
//
// maqamkeys-screenshot-check --same A.png B.png: exit 0 when B shows what A
// shows (same size, and no more than a few pixels apart by more than the
// rounding of a scaler or a font's edges), 1 when not, 2 when unreadable.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <unordered_map>

namespace {

// A drawn intro has its picture, buttons and texts: many colours, and no
// colour covers nearly all of it. A blank window with one message line has
// a few dozen colours (the text's edges) on one colour that covers > 95 %.
constexpr size_t kMinColours = 64;
constexpr double kMaxShareOfOneColour = 0.95;

// Two screenshots of one screen: a channel may differ by a little anywhere
// (filtering, antialiasing), and by more on 0.1 % of the pixels at most.
constexpr int kChannelSlack = 24;
constexpr double kMaxShareDiffering = 0.001;

SDL_Surface* load_rgba(const char* path) {
  SDL_Surface* loaded = IMG_Load(path);
  if (!loaded) {
    std::fprintf(stderr, "cannot read %s: %s\n", path, IMG_GetError());
    return nullptr;
  }
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  return s;
}

int same(const char* a_path, const char* b_path) {
  SDL_Surface* a = load_rgba(a_path);
  SDL_Surface* b = load_rgba(b_path);
  int code = 2;
  if (a && b && (a->w != b->w || a->h != b->h)) {
    std::printf("%s is %dx%d, %s %dx%d\n", a_path, a->w, a->h, b_path, b->w, b->h);
    code = 1;
  } else if (a && b) {
    size_t differ = 0;
    for (int y = 0; y < a->h; ++y) {
      const Uint8* pa = static_cast<const Uint8*>(a->pixels) + y * a->pitch;
      const Uint8* pb = static_cast<const Uint8*>(b->pixels) + y * b->pitch;
      for (int x = 0; x < a->w * 4; x += 4)
        for (int c = 0; c < 3; ++c)
          if (std::abs(pa[x + c] - pb[x + c]) > kChannelSlack) {
            ++differ;
            break;
          }
    }
    const double share = static_cast<double>(differ) / (static_cast<double>(a->w) * a->h);
    std::printf("%s against %s: %zu pixels differ (%.3f %%)\n", b_path, a_path, differ, share * 100);
    code = share <= kMaxShareDiffering ? 0 : 1;
  }
  if (a) SDL_FreeSurface(a);
  if (b) SDL_FreeSurface(b);
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string_view(argv[1]) == "--same") return same(argv[2], argv[3]);
  if (argc != 2) {
    std::fprintf(stderr, "usage: maqamkeys-screenshot-check FILE.png\n"
                         "       maqamkeys-screenshot-check --same A.png B.png\n");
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
