// Frame time of the main screen: the whole frame (events, the runtime's
// frame, drawing, present) on the desktop backend with the software
// renderer, at 1280 x 720 and 1920 x 1080.
//
// Peers in the same run:
// - "plain": the same backend with pictures scaled from their file pixels by
//   the renderer in every frame and texts rasterised in every frame (what a
//   straightforward SDL2 port does);
// - "headless": the same frames on the headless backend, which only records
//   a display list: the app's own cost per frame, without pixels.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" ./sdl_frame_bench
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>

#include "core/app.h"
#include "platform/headless/host.h"
#include "platform/headless/sound.h"
#include "platform/sdl/host.h"

namespace {

namespace fs = std::filesystem;

fs::path temp_storage() {
  std::random_device rd;
  return fs::temp_directory_path() / ("maqamkeys-bench-" + std::to_string(rd()));
}

// Runs the start-up to the intro, then opens the main screen.
template <class Host>
void open_main(Host& host, mk::App& app) {
  app.start();
  for (int i = 0; i < 600 && app.screen() != mk::screens::intro; ++i) host.frames(1);
  app.goto_screen(mk::screens::main);
  host.frames(30);
}

struct DesktopRun {
  DesktopRun(int w, int h, bool plain) : storage(temp_storage()) {
    mk::sdl::HostOptions o;
    o.storage_root = storage;
    o.app_files = MAQAMKEYS_ASSET_DIR;
    o.window.width = w;
    o.window.height = h;
    o.window.software = true;
    host = std::make_unique<mk::sdl::SdlHost>(o, sound);
    if (!host->ok()) return;
    if (plain) {
      host->draw.set_fitting(false);
      host->draw.text_renderer().set_capacity(0);
    }
    app = std::make_unique<mk::App>(host->platform(), host->runtime());
    app->start();
    for (int i = 0; i < 600 && app->screen() != mk::screens::intro; ++i) host->frame();
    app->goto_screen(mk::screens::main);
    for (int i = 0; i < 30; ++i) host->frame();
  }
  ~DesktopRun() {
    app.reset();  // removes the screen's objects while the runtime exists
    host.reset();
    std::error_code ec;
    fs::remove_all(storage, ec);
  }
  fs::path storage;
  mk::sdl::SdlClock clock;
  mk::headless::HeadlessSound sound{clock};
  std::unique_ptr<mk::sdl::SdlHost> host;
  std::unique_ptr<mk::App> app;
};

void desktop_frames(benchmark::State& state, bool plain) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  DesktopRun run(w, h, plain);
  if (!run.host->ok()) {
    state.SkipWithError(("no display: " + run.host->error()).c_str());
    return;
  }
  for (auto _ : state) run.host->frame();
  state.SetLabel(run.host->window().renderer_name());
}

void BM_MainScreenFrame(benchmark::State& state) { desktop_frames(state, false); }
void BM_MainScreenFrame_Plain(benchmark::State& state) { desktop_frames(state, true); }

void BM_MainScreenFrame_Headless(benchmark::State& state) {
  fs::path storage = temp_storage();
  {
    mk::headless::HeadlessHost host(storage, MAQAMKEYS_ASSET_DIR);
    mk::App app(host.platform(), host.runtime());
    open_main(host, app);
    for (auto _ : state) {
      host.frames(1);
      host.sound.take_log();
    }
  }
  std::error_code ec;
  fs::remove_all(storage, ec);
}

}  // namespace

BENCHMARK(BM_MainScreenFrame)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_MainScreenFrame_Plain)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_MainScreenFrame_Headless)->Unit(benchmark::kMillisecond)->MinTime(1);

BENCHMARK_MAIN();
