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
// samples before it in that buffer and the device's own queue, which a real
// device keeps at one more buffer (its second period).
//
// The device is paced at the real rate: SDL's dummy driver asks for a
// buffer after a whole-millisecond sleep (128 frames every 2.1 ms where a
// real device takes 2.67 ms, which made the figures 0.5 to 1 ms
// optimistic), so the bench's tap holds the audio thread until the clock
// reaches the moment a real device would ask for the next buffer. The
// measured period is printed. Beside each figure stands the floor: what the
// device alone gives an event at the same moment (the wait for the next
// buffer plus the device queue), so that the difference is the app's own.
//
// A MIDI note comes from a JACK client on a JACK server of the bench's own
// (the dummy backend, 64-frame period), through the app's RtMidi backend;
// its timestamp is the steady clock in the JACK cycle that sends it. With
// notes on arrival the frame loop wakes for it (the desktop's wiring).
//
// Configurations, in the same run:
// - "frame notes, 256": what the app did before: the note starts in the
//   frame step after the event, 256-frame device buffer;
// - "on arrival, 128": the desktop's defaults: the note starts when the
//   event arrives, 128-frame buffer (where the device grants it);
// - "after silence": the desktop's defaults, each note after 3 s (and a
//   random part of a tenth of a second) with nothing played, so that the
//   frame loop is at rest (it runs frames ahead and sleeps through them)
//   when the note comes, against the same notes in a busy stream (a note
//   every 30 to 47 ms). "ahead" counts the frames run ahead meanwhile.
//
//   tests/sdl/with_display.sh ./latency_bench [notes [notes after silence [only]]]
// (`only`: the configurations whose names hold it, as "silence").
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
#include "core/app.h"
#include "midi/midi_keys.h"
#include "platform/midi/rtmidi_midi.h"
#include "tests/midi/jack_server.h"
#include "audio/sampler_sound.h"
#include "platform/sdl/audio_output.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRate = 48000;

struct Probe {
  std::atomic<bool> armed{false};
  std::atomic<int64_t> left_ns{0};   // when the first sample leaves the device
  std::atomic<int64_t> floor_ns{0};  // when a sample of the first buffer asked for after arming leaves
  std::atomic<bool> floor_pending{false};
  int buffer_frames = 0;
  int dummy_sleep_ms = 0;  // the dummy driver's own sleep between buffers
  // Audio thread only: the pacing.
  int64_t start_ns = 0;
  int64_t buffers = 0;
  int64_t last_ns = 0, period_sum_ns = 0, periods = 0;
};

double period_s(const Probe& p) { return static_cast<double>(p.buffer_frames) / kRate; }

void tap(void* user, const float* out, int frames) {
  auto* p = static_cast<Probe*>(user);
  const int64_t now = Clock::now().time_since_epoch().count();
  if (p->last_ns != 0) {
    p->period_sum_ns += now - p->last_ns;
    ++p->periods;
  }
  p->last_ns = now;
  // Each sample of this buffer leaves after the buffer the device still
  // plays.
  const int64_t queue_ns = static_cast<int64_t>(period_s(*p) * 1e9);
  if (p->floor_pending.exchange(false, std::memory_order_acq_rel))
    p->floor_ns.store(now + queue_ns, std::memory_order_relaxed);
  if (p->armed.load(std::memory_order_acquire)) {
    for (int i = 0; i < frames; ++i) {
      if (out[2 * i] > 0.5f) {
        const double ahead_s = static_cast<double>(i) / kRate;
        p->left_ns.store(now + queue_ns + static_cast<int64_t>(ahead_s * 1e9), std::memory_order_relaxed);
        p->armed.store(false, std::memory_order_release);
        break;
      }
    }
  }
  // The next buffer is due one period after this one: wait until the
  // driver's own sleep then ends on time.
  if (p->start_ns == 0) p->start_ns = now;
  ++p->buffers;
  const int64_t next = p->start_ns + static_cast<int64_t>(static_cast<double>(p->buffers) * period_s(*p) * 1e9);
  const int64_t wake = next - static_cast<int64_t>(p->dummy_sleep_ms) * 1000000;
  if (wake > now) std::this_thread::sleep_for(std::chrono::nanoseconds(wake - now));
}

struct Result {
  std::string name;
  std::string driver;
  int buffer = 0;
  size_t notes = 0, lost = 0;
  int xruns = -1;  // JACK cycles reported late (MIDI rows)
  double median = 0, p99 = 0, max = 0;
  double floor_median = 0, floor_p99 = 0;
  double over_median = 0, over_p99 = 0;  // each note's figure less its floor
  double period_ms = 0;  // the device's measured period
  long long ahead = 0;   // frames the loop ran ahead at rest
};

using mk::bench::rank;

enum class Source { key, mouse, finger, midi };

// `silence_ms` > 0: each note comes after that long with nothing played.
Result measure(const char* name, bool on_arrival, int buffer, Source source, int notes, int silence_ms = 0) {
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
  // The dummy driver sleeps the buffer's time in whole milliseconds; a
  // real driver's wait is the device's own.
  probe.dummy_sleep_ms = r.driver == "dummy" ? out.buffer_frames() * 1000 / kRate : 0;

  auto w = std::make_unique<mk::bench::BenchWindow>(engine, true);
  if (!w->ok()) {
    std::printf("%s: no window: %s\n", name, w->host->error().c_str());
    return r;
  }
  auto& host = w->host;
  auto& app = w->app;
  app->play_on_arrival = on_arrival;
  // MIDI as the desktop wires it: taken before each frame and, with notes
  // on arrival, as soon as it arrives.
  std::unique_ptr<mk::RtMidiBackend> midi;
  std::unique_ptr<mk::MidiKeys> midi_keys;
  std::unique_ptr<mk::test::JackPeer> peer;
  if (source == Source::midi) {
    mk::RtMidiSettings rs;
    rs.api = mk::MidiApi::jack;
    rs.scan_ms = 50;
    midi = std::make_unique<mk::RtMidiBackend>(rs, host->clock);
    midi_keys = std::make_unique<mk::MidiKeys>(*app);
    if (on_arrival) {
      midi->set_on_arrival([h = host.get()] { h->wake(); });
      host->woken = [&] { midi_keys->take(*midi); };
    }
    peer = std::make_unique<mk::test::JackPeer>("mk-latency-controller");
    for (int i = 0; i < 500 && peer->ok() && !peer->out_connected(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!peer->ok() || !peer->out_connected()) {
      std::printf("%s: the MIDI port did not connect\n", name);
      return r;
    }
  }
  host->before_frame = [&] {
    if (midi_keys) {
      midi_keys->before_frame();
      midi_keys->take(*midi);
    }
    engine.update();
  };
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

  std::vector<double> ms, floor_ms, over_ms;
  std::atomic<bool> done{false};
  std::thread injector([&] {
    std::mt19937 rng(11);
    // Presses at random phases of the frame (and of the loop's sleep at
    // rest).
    std::uniform_int_distribution<int> gap_us(30000, 47000);
    std::uniform_int_distribution<int> rest_phase_us(0, 100000);
    auto push = [&](bool down) {
      if (source == Source::midi) {
        peer->send({static_cast<uint8_t>(down ? 0x90 : 0x80), 60, static_cast<uint8_t>(down ? 100 : 0)});
        return;
      }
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
      std::this_thread::sleep_for(std::chrono::microseconds(
          silence_ms > 0 ? silence_ms * 1000 + rest_phase_us(rng) : gap_us(rng)));
      probe.armed.store(true, std::memory_order_release);
      probe.floor_pending.store(true, std::memory_order_release);
      const auto t0 = Clock::now();  // the event's own timestamp
      push(true);
      while (probe.armed.load(std::memory_order_acquire) && Clock::now() - t0 < std::chrono::seconds(1))
        std::this_thread::sleep_for(std::chrono::microseconds(50));
      // A MIDI event's time is when its JACK cycle sent it.
      const int64_t sent = source == Source::midi ? peer->last_sent_ns() : t0.time_since_epoch().count();
      if (probe.armed.exchange(false)) {
        ++r.lost;
      } else {
        ms.push_back(static_cast<double>(probe.left_ns.load() - sent) / 1e6);
        floor_ms.push_back(static_cast<double>(probe.floor_ns.load() - t0.time_since_epoch().count()) / 1e6);
        over_ms.push_back(ms.back() - floor_ms.back());
      }
      // Held for two frames, then let go.
      std::this_thread::sleep_for(std::chrono::milliseconds(35));
      push(false);
    }
    done = true;
  });
  const long long ahead = host->rest_frames();
  while (!done) host->run(30, true);  // runs of frames, so that the loop may rest
  injector.join();
  r.ahead = host->rest_frames() - ahead;
  host->run(5, true);
  if (peer) r.xruns = peer->xruns();
  if (midi) midi->set_on_arrival(nullptr);
  host->woken = nullptr;
  peer.reset();
  midi_keys.reset();
  midi.reset();
  w.reset();
  out.close();

  std::sort(ms.begin(), ms.end());
  r.period_ms = probe.periods ? static_cast<double>(probe.period_sum_ns) / static_cast<double>(probe.periods) / 1e6 : 0;
  r.floor_median = rank(floor_ms, 0.5);
  r.floor_p99 = rank(floor_ms, 0.99);
  r.over_median = rank(over_ms, 0.5);
  r.over_p99 = rank(over_ms, 0.99);
  r.notes = ms.size();
  r.median = rank(ms, 0.5);
  r.p99 = rank(ms, 0.99);
  r.max = ms.empty() ? 0 : ms.back();
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  const int notes = argc > 1 ? std::max(10, std::atoi(argv[1])) : 1000;
  const int quiet_notes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
  constexpr int kSilenceMs = 3000;
  const std::string only = argc > 3 ? argv[3] : "";
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  std::vector<Result> results;
  auto wanted = [&](const char* name) { return only.empty() || std::string(name).find(only) != std::string::npos; };
  struct Row {
    const char* name;
    bool on_arrival;
    int buffer;
    Source source;
    bool after_silence;
  };
  const Row rows[] = {
      {"frame notes, key   ", false, 256, Source::key, false},
      {"frame notes, mouse ", false, 256, Source::mouse, false},
      {"frame notes, finger", false, 256, Source::finger, false},
      {"on arrival, key    ", true, 128, Source::key, false},
      {"on arrival, mouse  ", true, 128, Source::mouse, false},
      {"on arrival, finger ", true, 128, Source::finger, false},
      {"after silence, key ", true, 128, Source::key, true},
      // MIDI (note 60 is key C2) from a JACK server of the bench's own.
      {"frame notes, MIDI  ", false, 128, Source::midi, false},
      {"on arrival, MIDI   ", true, 128, Source::midi, false},
      {"after silence, MIDI", true, 128, Source::midi, true},
  };
  std::unique_ptr<mk::test::JackServer> jack;
  for (const Row& row : rows) {
    if (!wanted(row.name)) continue;
    if (row.source == Source::midi && !jack) {
      jack = std::make_unique<mk::test::JackServer>(64);
      if (!jack->up()) std::printf("no JACK server (jackd2): the MIDI rows are left out\n");
    }
    if (row.source == Source::midi && !jack->up()) continue;
    results.push_back(measure(row.name, row.on_arrival, row.buffer, row.source,
                              row.after_silence ? quiet_notes : notes, row.after_silence ? kSilenceMs : 0));
  }
  jack.reset();
  if (results.empty()) return 0;
  std::printf("Input event to the first sample leaving the device, %d notes each (%d after silence),\n"
              "%d Hz, SDL audio driver \"%s\" paced at the real rate, the device queue\n"
              "counted as one buffer; main screen at 60 frames a second, software renderer.\n"
              "floor: the device alone for an event at the same moment (next buffer + queue);\n"
              "over floor: each note's figure less its floor, median/p99 (the app's own):\n",
              notes, quiet_notes, kRate, results.front().driver.c_str());
  std::printf("  %-20s %7s %9s %6s %8s %8s %8s %13s %13s %13s %6s %6s\n", "configuration", "buffer", "period",
              "notes", "median", "p99", "max", "floor median", "floor p99", "over floor", "lost", "ahead");
  for (const Result& r : results) {
    std::printf("  %-20s %7d %7.3fms %6zu %6.2fms %6.2fms %6.2fms %11.2fms %11.2fms %5.2f/%5.2fms %6zu %6lld",
                r.name.c_str(), r.buffer, r.period_ms, r.notes, r.median, r.p99, r.max, r.floor_median,
                r.floor_p99, r.over_median, r.over_p99, r.lost, r.ahead);
    if (r.xruns >= 0) std::printf("   (JACK late cycles: %d)", r.xruns);
    std::printf("\n");
  }
  return 0;
}
