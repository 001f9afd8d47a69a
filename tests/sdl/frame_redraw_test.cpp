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
