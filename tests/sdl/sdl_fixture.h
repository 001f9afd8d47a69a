// The whole app on the desktop backend in a real (X) window, with sprites
// of plain colours so that a read-back pixel tells a key's state. Skips
// when no display can be opened.
#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/app.h"
#include "platform/headless/sound.h"
#include "platform/sdl/host.h"
#include "tests/support/app_fixture.h"
#include "tests/support/wait.h"

namespace mk::test {

struct Rgb {
  int r = 0, g = 0, b = 0;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};
inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "rgb(" << c.r << "," << c.g << "," << c.b << ")";
}

// Colours of the test sprites: keys up, pressed, played.
constexpr Rgb kWhiteUp{250, 250, 250}, kWhitePressed{40, 200, 60}, kWhitePlayed{40, 60, 220};
constexpr Rgb kBlackUp{20, 20, 20}, kBlackPressed{200, 120, 30}, kBlackPlayed{120, 30, 200};
constexpr Rgb kMainBackground{18, 14, 12};

// Writes a PNG of one colour (pixel size w x h).
inline bool write_png(const std::filesystem::path& file, int w, int h, Rgb c, int alpha = 255) {
  std::filesystem::create_directories(file.parent_path());
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return false;
  SDL_FillRect(s, nullptr,
               SDL_MapRGBA(s->format, static_cast<Uint8>(c.r), static_cast<Uint8>(c.g),
                           static_cast<Uint8>(c.b), static_cast<Uint8>(alpha)));
  bool ok = IMG_SavePNG(s, file.string().c_str()) == 0;
  SDL_FreeSurface(s);
  return ok;
}

// A sprite whose states are plain colours, `w` x `h` layout units.
inline void write_sprite(const std::filesystem::path& assets, const std::string& name, float w,
                         float h, const std::vector<Rgb>& states) {
  for (size_t i = 0; i < states.size(); ++i)
    write_png(assets / "sprites" / name / (std::to_string(i) + ".png"), static_cast<int>(w * 2),
              static_cast<int>(h * 2), states[i]);
}

// A pixel of an RGBA32 surface; (-1, -1, -1) outside it.
inline Rgb pixel_at(SDL_Surface* s, int x, int y) {
  if (x < 0 || y < 0 || x >= s->w || y >= s->h) return {-1, -1, -1};
  const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
  return {p[0], p[1], p[2]};  // RGBA32: bytes in R, G, B, A order
}

// A library server address that refuses at once (the discard port), so that
// no test reaches a real server on the app's default address.
constexpr const char* kNoLibraryServer = "http://127.0.0.1:9";

inline void write_key_sprites(const std::filesystem::path& assets) {
  write_sprite(assets, "key_white", 85, 327, {kWhiteUp, kWhitePressed, kWhitePlayed});
  write_sprite(assets, "key_black", 75, 177, {kBlackUp, kBlackPressed, kBlackPlayed});
}

class DesktopTest : public ::testing::Test {
 protected:
  void SetUp() override { open(1280, 720); }

  // (Re)opens the backend with a window of w x h points.
  void open(int w, int h) {
    app_.reset();
    host_.reset();
    write_key_sprites(assets_.path());
    sdl::HostOptions o;
    o.storage_root = storage_.path() / "storage";
    o.app_files = assets_.path();
    o.window.width = w;
    o.window.height = h;
    o.window.software = true;
    o.deployment.server_url = kNoLibraryServer;
    host_ = std::make_unique<sdl::SdlHost>(o, sound_);
    if (!host_->ok()) GTEST_SKIP() << "no display: " << host_->error();
    app_ = std::make_unique<App>(host_->platform(), host_->runtime());
    host_->set_capture(true);
  }
  void TearDown() override {
    // The app first: it removes the screen's objects, whose destroy events
    // use it, while the runtime still exists.
    app_.reset();
    host_.reset();
  }

  sdl::SdlHost& host() { return *host_; }
  App& app() { return *app_; }
  void frames(int n) {
    for (int i = 0; i < n; ++i) host_->frame();
  }
  // Runs frames until `done` holds (at most `limit` frames); false if never.
  template <class F>
  bool frames_while_not(F done, int limit = 600) {
    return step_until([&] { host_->frame(); }, done, limit);
  }
  void start_to_main() {
    app().start();
    ASSERT_TRUE(frames_while_not([&] { return app().screen() == screens::intro; }));
    app().goto_screen(screens::main);
    frames(12);  // past the screen's fade-in
    ASSERT_EQ(app().screen(), screens::main);
  }

  // A layout position as a window point and as a fraction of the window.
  void to_window(float lx, float ly, int& px, int& py) {
    const sdl::Viewport& v = host().draw.view();
    px = static_cast<int>((v.offset_x + lx * v.scale) / v.pixel_ratio_x());
    py = static_cast<int>((v.offset_y + ly * v.scale) / v.pixel_ratio_y());
  }
  Uint32 window_id() { return SDL_GetWindowID(host().window().window()); }

  void mouse(bool down, float lx, float ly) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = window_id();
    e.button.which = 0;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    to_window(lx, ly, e.button.x, e.button.y);
    SDL_PushEvent(&e);
  }
  void finger(Uint32 type, SDL_FingerID id, float lx, float ly) {
    const sdl::Viewport& v = host().draw.view();
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = (v.offset_x + lx * v.scale) / static_cast<float>(v.output_w);
    e.tfinger.y = (v.offset_y + ly * v.scale) / static_cast<float>(v.output_h);
    e.tfinger.pressure = 1;
    e.tfinger.windowID = window_id();
    SDL_PushEvent(&e);
  }
  void key(SDL_Keycode k, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = window_id();
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = k;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    SDL_PushEvent(&e);
  }
  void type_text(const std::string& utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = window_id();
    SDL_strlcpy(e.text.text, utf8.c_str(), sizeof e.text.text);
    SDL_PushEvent(&e);
  }

  // The colour of the last frame kept at a layout position.
  Rgb pixel(float lx, float ly) {
    SDL_Surface* s = host().captured();
    if (!s) return {-1, -1, -1};
    const sdl::Viewport& v = host().draw.view();
    int x = static_cast<int>(v.offset_x + lx * v.scale), y = static_cast<int>(v.offset_y + ly * v.scale);
    return pixel_at(s, x, y);
  }

  TempDir storage_, assets_;
  sdl::SdlClock clock_;
  headless::HeadlessSound sound_{clock_};
  std::unique_ptr<sdl::SdlHost> host_;
  std::unique_ptr<App> app_;
};

}  // namespace mk::test
