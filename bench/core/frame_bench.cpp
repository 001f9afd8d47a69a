// Cost of one frame of the main screen on the headless backend: idle, and
// with three fingers held on keys (the note pass runs every frame).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "core/app.h"
#include "platform/headless/host.h"

namespace {

struct MainScreen {
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("mk-bench-" + std::to_string(std::random_device{}()));
  mk::headless::HeadlessHost host{dir, MAQAMKEYS_ASSET_DIR};
  mk::App app{host.platform(), host.runtime()};
  MainScreen() {
    app.start();
    for (int i = 0; i < 600 && app.screen() != mk::screens::intro; ++i) host.frames(1);
    app.goto_screen(mk::screens::main);
    host.frames(20);
  }
  ~MainScreen() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

void BM_MainFrameIdle(benchmark::State& state) {
  MainScreen m;
  for (auto _ : state) m.host.frames(1);
}
BENCHMARK(BM_MainFrameIdle);

void BM_MainFrameThreeFingers(benchmark::State& state) {
  MainScreen m;
  m.host.input.down(0, 50, 650);
  m.host.input.down(1, 400, 650);
  m.host.input.down(2, 660, 500);
  m.host.frames(1);
  for (auto _ : state) {
    m.host.frames(1);
    m.host.sound.take_log();  // keep the call log from growing
  }
}
BENCHMARK(BM_MainFrameThreeFingers);

// Three fingers that change keys every frame: a note-on and a note-off per
// finger in each frame.
void BM_MainFrameThreeFingersSliding(benchmark::State& state) {
  MainScreen m;
  int f = 0;
  for (auto _ : state) {
    ++f;
    for (int i = 0; i < 3; ++i) m.host.input.down(i, 3 + 85 * ((f + 4 * i) % 15) + 40, 650);
    m.host.frames(1);
    m.host.sound.take_log();
  }
}
BENCHMARK(BM_MainFrameThreeFingersSliding);

}  // namespace

BENCHMARK_MAIN();
