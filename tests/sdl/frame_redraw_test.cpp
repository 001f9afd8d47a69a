// Frames drawn only where they changed (the software renderer keeps the
// window's pixels) must give the pixels of the whole frame drawn, with the
// real artwork: alpha edges, text, the played-key marker, the pitch wheel.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "core/app.h"
#include "platform/headless/sound.h"
#include "platform/sdl/host.h"
#include "tests/sdl/sdl_fixture.h"
#include "tests/support/app_fixture.h"

namespace mk::test {
namespace {

TEST(FrameRedraw, ChangedPixelsOnlyGiveTheWholeFramesPixelsWithTheArtwork) {
  if (!std::filesystem::is_directory(test_assets() / "sprites")) GTEST_SKIP() << "no artwork built";
  TempDir storage;
  sdl::SdlClock clock;
  headless::HeadlessSound sound{clock};
  sdl::HostOptions o;
  o.storage_root = storage.path();
  o.app_files = test_assets();
  o.window.software = true;
  o.deployment.server_url = kNoLibraryServer;
  auto host = std::make_unique<sdl::SdlHost>(o, sound);
  if (!host->ok()) GTEST_SKIP() << "no display: " << host->error();
  auto app = std::make_unique<App>(host->platform(), host->runtime());
  host->set_capture(true);
  app->start();
  for (int i = 0; i < 600 && app->screen() != screens::intro; ++i) host->frame();
  app->goto_screen(screens::main);
  for (int i = 0; i < 40; ++i) host->frame();
  ASSERT_EQ(app->screen(), screens::main);
  ASSERT_TRUE(host->draw.redraws_changes_only());

  auto pixels = [&] {
    SDL_Surface* s = host->captured();
    return std::vector<Uint8>(static_cast<const Uint8*>(s->pixels),
                              static_cast<const Uint8*>(s->pixels) + s->h * s->pitch);
  };
  // Keys down and up, black and white, the marker of the player's note.
  for (int k : {0, 15, 7, 24, 14, 20}) {
    host->input.keys.press(KeySource::computer_keyboard, k);
    app->cir = k;
    app->keynum = k * 5;
    host->frame();
    host->input.keys.release_all();
    host->frame();
    host->input.keys.press(KeySource::computer_keyboard, (k + 4) % kKeys);
    host->frame();
    const std::vector<Uint8> partial = pixels();
    host->draw.invalidate();
    host->frame();
    const std::vector<Uint8> whole = pixels();
    ASSERT_EQ(partial.size(), whole.size());
    size_t differ = 0;
    for (size_t i = 0; i < partial.size(); ++i) differ += partial[i] != whole[i];
    EXPECT_EQ(differ, 0u) << "key " << k;
    host->input.keys.release_all();
    host->frame();
  }
  app.reset();
  host.reset();
}

}  // namespace
}  // namespace mk::test

namespace mk::test {
namespace {

TEST(SoftwareGl, DriversThatDrawOnTheCpuAreKnownByName) {
  const struct {
    const char* name;
    bool software;
  } cases[] = {{"llvmpipe (LLVM 15.0.6, 256 bits)", true}, {"softpipe", true},
               {"Software Rasterizer", true},                {"Mesa DRI swrast", true},
               {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
               {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)", false},
               {"NVIDIA GeForce GTX 1060/PCIe/SSE2", false},  {"", false}};
  for (const auto& c : cases) EXPECT_EQ(sdl::is_software_gl_driver(c.name), c.software) << c.name;
}

// Asked for OpenGL on a driver that rasterises on the CPU (Xvfb's), the
// window draws with the software renderer, which redraws only what changed;
// a measurement may still keep OpenGL.
TEST(SoftwareGl, ASoftwareGlDriverGivesWayToTheSoftwareRenderer) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no display: " << SDL_GetError();
  sdl::WindowOptions o;
  o.hidden = true;
  o.gl_on_software_driver = true;
  sdl::Window kept;
  ASSERT_TRUE(kept.open(o)) << kept.error();
  const std::string gl = kept.renderer_name();
  kept.close();
  if (gl.rfind("opengl", 0) != 0) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    GTEST_SKIP() << "no OpenGL renderer here: " << gl;
  }
  o.gl_on_software_driver = false;
  sdl::Window chosen;
  ASSERT_TRUE(chosen.open(o)) << chosen.error();
  if (chosen.software_gl_driver().empty()) {
    EXPECT_EQ(chosen.renderer_name(), gl);  // a GPU's driver: OpenGL stays
  } else {
    EXPECT_TRUE(sdl::is_software_gl_driver(chosen.software_gl_driver()));
    EXPECT_EQ(chosen.renderer_name(), "software");
    sdl::SdlDraw draw(chosen.renderer(), {});
    EXPECT_TRUE(draw.redraws_changes_only());
  }
  chosen.close();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
}  // namespace mk::test
