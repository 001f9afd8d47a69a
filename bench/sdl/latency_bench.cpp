// Touch-to-sound latency as a player feels it: from the input event's own
// timestamp to the moment the note's first sample leaves the audio device,
// through the whole desktop app (window, frame loop at 60 frames a second,
// main screen drawn with the software renderer, the sampler on an SDL audio
// device). 1000 notes per configuration, median and 99th percentile.
//
// An injector thread makes each input event (a computer key, a mouse button
// or a finger on a key) and stamps it with the steady clock at the moment it
// hands it to SDL's event queue: that stamp is the event's own timestamp.
// The audio callback finds the note's first sample (every key's sound is a
// click) and stamps the buffer; the sample leaves the device after the
// samples before it in that buffer and the device's own queue, which SDL's
// drivers keep at one more buffer (a real device's second period; the dummy
// driver plays at once, so the figure is then an upper bound).
//
// Configurations, in the same run:
// - "frame notes, 256": what the app did before: the note starts in the
//   frame step after the event, 256-frame device buffer;
// - "on arrival, 128": the desktop's defaults: the note starts when the
//   event arrives, 128-frame buffer (where the device grants it).
//
//   tests/sdl/with_display.sh ./latency_bench [notes]
// SDL_AUDIODRIVER chooses the driver (dummy when unset, so that the run
// does not depend on a sound card).
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/sdl/bench_window.h"
#include "platform/audio/sampler_sound.h"
#include "platform/audio/sdl_audio_output.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRate = 48000;

struct Probe {
  std::atomic<bool> armed{false};
  std::atomic<int64_t> left_ns{0};  // when the first sample leaves the device
  int buffer_frames = 0;
};

void tap(void* user, const float* out, int frames) {
  auto* p = static_cast<Probe*>(user);
  if (!p->armed.load(std::memory_order_acquire)) return;
  const int64_t now = Clock::now().time_since_epoch().count();
  for (int i = 0; i < frames; ++i) {
    if (out[2 * i] > 0.5f) {
      // Sample i of this buffer leaves after the i before it and after the
      // buffer the device still plays.
      const double ahead_s = static_cast<double>(i + p->buffer_frames) / kRate;
      p->left_ns.store(now + static_cast<int64_t>(ahead_s * 1e9), std::memory_order_relaxed);
      p->armed.store(false, std::memory_order_release);
      return;
    }
  }
}

struct Result {
  std::string name;
  std::string driver;
  int buffer = 0;
  size_t notes = 0, lost = 0;
  double median = 0, p99 = 0, max = 0;
};

using mk::bench::rank;

enum class Source { key, mouse, finger };

Result measure(const char* name, bool on_arrival, int buffer, Source source, int notes) {
  Result r;
  r.name = name;
  mk::SamplerSound engine;
  Probe probe;
  mk::SdlAudioOutput out;
  out.set_tap(&tap, &probe);
  std::string error;
  if (!out.open(engine, {buffer}, &error)) {
    std::printf("%s: no audio device: %s\n", name, error.c_str());
    return r;
  }
  probe.buffer_frames = out.buffer_frames();
  r.buffer = out.buffer_frames();
  r.driver = SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?";

  auto w = std::make_unique<mk::bench::BenchWindow>(engine, true);
  if (!w->ok()) {
    std::printf("%s: no window: %s\n", name, w->host->error().c_str());
    return r;
  }
  auto& host = w->host;
  auto& app = w->app;
  app->play_on_arrival = on_arrival;
  host->before_frame = [&] { engine.update(); };
  w->open_main(30);
  // Every key a click: one full-scale sample, then silence.
  mk::Sample click;
  click.data.assign(256, 0.0f);
  click.data[0] = 1.0f;
  for (int k = 0; k < mk::kKeys; ++k) engine.set_sample(app->InstroName[k], click);
  engine.update();

  // Where the mouse presses: white key 7 (C2), in window pixels.
  const mk::sdl::Viewport& v = host->draw.view();
  const int mx = static_cast<int>((v.offset_x + 640 * v.scale) / v.pixel_ratio_x());
  const int my = static_cast<int>((v.offset_y + 650 * v.scale) / v.pixel_ratio_y());
  const float fx = (v.offset_x + 640 * v.scale) / static_cast<float>(v.output_w);
  const float fy = (v.offset_y + 650 * v.scale) / static_cast<float>(v.output_h);
  const Uint32 window = SDL_GetWindowID(host->window().window());

  std::vector<double> ms;
  std::atomic<bool> done{false};
  std::thread injector([&] {
    std::mt19937 rng(11);
    // Presses at random phases of the frame.
    std::uniform_int_distribution<int> gap_us(30000, 47000);
    auto push = [&](bool down) {
      SDL_Event e{};
      if (source == Source::key) {
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = window;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = SDL_SCANCODE_Q;
        e.key.keysym.sym = SDLK_q;
      } else if (source == Source::finger) {
        e.type = down ? SDL_FINGERDOWN : SDL_FINGERUP;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = 7;
        e.tfinger.x = fx;
        e.tfinger.y = fy;
        e.tfinger.pressure = 1;
        e.tfinger.windowID = window;
      } else {
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = window;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = mx;
        e.button.y = my;
      }
      SDL_PushEvent(&e);
    };
    for (int n = 0; n < notes; ++n) {
      std::this_thread::sleep_for(std::chrono::microseconds(gap_us(rng)));
      probe.armed.store(true, std::memory_order_release);
      const auto t0 = Clock::now();  // the event's own timestamp
      push(true);
      while (probe.armed.load(std::memory_order_acquire) && Clock::now() - t0 < std::chrono::seconds(1))
        std::this_thread::sleep_for(std::chrono::microseconds(50));
      if (probe.armed.exchange(false)) {
        ++r.lost;
      } else {
        ms.push_back(static_cast<double>(probe.left_ns.load() - t0.time_since_epoch().count()) / 1e6);
      }
      // Held for two frames, then let go.
      std::this_thread::sleep_for(std::chrono::milliseconds(35));
      push(false);
    }
    done = true;
  });
  while (!done) host->run(1, true);
  injector.join();
  host->run(5, true);
  w.reset();
  out.close();

  std::sort(ms.begin(), ms.end());
  r.notes = ms.size();
  r.median = rank(ms, 0.5);
  r.p99 = rank(ms, 0.99);
  r.max = ms.empty() ? 0 : ms.back();
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  const int notes = argc > 1 ? std::max(10, std::atoi(argv[1])) : 1000;
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  std::vector<Result> results;
  results.push_back(measure("frame notes, key   ", false, 256, Source::key, notes));
  results.push_back(measure("frame notes, mouse ", false, 256, Source::mouse, notes));
  results.push_back(measure("frame notes, finger", false, 256, Source::finger, notes));
  results.push_back(measure("on arrival, key    ", true, 128, Source::key, notes));
  results.push_back(measure("on arrival, mouse  ", true, 128, Source::mouse, notes));
  results.push_back(measure("on arrival, finger ", true, 128, Source::finger, notes));
  std::printf("Input event to the first sample leaving the device, %d notes each,\n"
              "%d Hz, SDL audio driver \"%s\", main screen at 60 frames a second,\n"
              "software renderer; the device queue counted as one buffer:\n",
              notes, kRate, results.front().driver.c_str());
  std::printf("  %-20s %7s %8s %8s %8s %6s\n", "configuration", "buffer", "median", "p99", "max", "lost");
  for (const Result& r : results)
    std::printf("  %-20s %7d %6.2fms %6.2fms %6.2fms %6zu\n", r.name.c_str(), r.buffer, r.median, r.p99,
                r.max, r.lost);
  return 0;
}
