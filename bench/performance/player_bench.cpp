// Cost of one frame of the player with a dense performance (25 keys, every
// key pressed every 50 ms), by the number of events in the grid. The player
// keeps a cursor per key and reads one cell per key per frame, so its cost
// must not grow with the length of the performance. The peer is the same
// player without cursors: it finds each key's next event by scanning its
// column from the top every frame, and so grows with the position.
//
// Sounds go to a sound service that does nothing, so that the figures are
// the player's own.
#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>
#include <random>

#include "core/app.h"
#include "core/keyboard.h"
#include "performance/grid.h"
#include "performance/player.h"
#include "platform/headless/host.h"

namespace {

class NullSound : public mk::Sound {
 public:
  mk::InstanceId play(mk::SoundId, bool) override { return ++plays; }
  void stop(mk::SoundId) override {}
  void stop_all() override {}
  void set_gain(mk::SoundId, double, double) override {}
  void set_pitch(mk::SoundId, double) override {}
  void pause(mk::InstanceId) override {}
  void resume(mk::InstanceId) override {}
  bool playing(mk::SoundId) const override { return false; }
  double gain(mk::SoundId) const override { return 1; }
  double pitch(mk::SoundId) const override { return 1; }
  long plays = 0;
};

constexpr double kFrameMs = 1000.0 / 60;

struct Bench {
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("mk-bench-player-" + std::to_string(std::random_device{}()));
  mk::headless::HeadlessHost host{dir, ""};
  NullSound sound;
  mk::Platform pf{host.input, host.draw,    sound,       host.clock,    host.storage, host.net,
                  host.dialogs, host.device, host.recorder, host.share, mk::Deployment{}};
  mk::Runtime rt{pf};
  mk::App app{pf, rt};

  // `events` press and release times spread over the 25 keys: key k is
  // pressed at 50 j + k ms and released 25 ms later.
  explicit Bench(int events) {
    app.notat = 0;
    app.ToneType = 1;
    for (int k = 0; k < mk::kKeys; ++k) app.InstroName[k] = sound.sound("Piano" + std::to_string(k));
    double last = 0;
    for (int i = 0; i < events; ++i) {
      const int k = i % mk::kKeys, n = i / mk::kKeys;  // n-th event of key k
      const double t = 50.0 * (n / 2) + 25.0 * (n % 2) + k + 1;
      mk::grid_ensure_row(app, n + 1);
      app.PlayArray[static_cast<size_t>(n)][static_cast<size_t>(k)] = t;
      last = std::max(last, t);
    }
    app.MaxRow = mk::grid_rows(app);
    app.music_time = (last + 100) / 1000;
  }
  ~Bench() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  void frame() { host.clock.advance(kFrameMs); }
};

void BM_PlayerStep(benchmark::State& state) {
  Bench b(static_cast<int>(state.range(0)));
  mk::play_from_start(b.app);
  long frames = 0;
  b.sound.plays = 0;
  for (auto _ : state) {
    b.frame();
    mk::player_step(b.app);
    if (b.app.playing == 0) mk::play_from_start(b.app);  // the end: again
    ++frames;
  }
  state.counters["presses/frame"] = static_cast<double>(b.sound.plays) / static_cast<double>(frames);
}
BENCHMARK(BM_PlayerStep)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000);

// The peer: no cursors; each frame every column is scanned from row 0 to
// count its due events, and the first one not yet played is played.
void BM_ScanningPlayerStep(benchmark::State& state) {
  Bench b(static_cast<int>(state.range(0)));
  std::array<int, mk::kKeys> played{};
  double start = b.app.now();
  long frames = 0;
  b.sound.plays = 0;
  for (auto _ : state) {
    b.frame();
    const double e = b.app.now() - start;
    bool more = false;
    for (int k = 0; k < mk::kKeys; ++k) {
      int due = 0;
      for (double v; (v = mk::grid_cell(b.app, due, k)) != 0 && e > v; ++due) {
      }
      more = more || mk::grid_cell(b.app, due, k) != 0;
      if (due > played[k]) {
        if (played[k] % 2 == 0) {
          mk::note_on(b.app, k);
          b.app.KeySub[k] = 2;
        } else {
          mk::note_off(b.app, k, b.app.sadaa);
          b.app.KeySub[k] = 0;
        }
        ++played[k];
      }
    }
    if (!more && b.app.music_time < e / 1000) {  // the end: again
      played.fill(0);
      start = b.app.now();
    }
    ++frames;
  }
  state.counters["presses/frame"] = static_cast<double>(b.sound.plays) / static_cast<double>(frames);
}
BENCHMARK(BM_ScanningPlayerStep)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000);

}  // namespace

BENCHMARK_MAIN();
