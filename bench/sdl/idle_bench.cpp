// What the desktop app costs when nothing happens, and what one frame with
// a change costs: the main screen on the desktop backend, paced at 60 frames
// a second, in a real window.
//
// - idle: CPU time (user + system, this process) over 10 s of the idle main
//   screen, as a share of one core;
// - a change: the whole frame's time (events to present) while one key goes
//   down and up every other frame, median and 99th percentile.
//
// Each with the software renderer, with OpenGL kept even on a software GL
// driver (a machine without a GPU), and with the renderer the app chooses
// (the software one when the GL driver draws in software); each with frames
// drawn as they are now (only a frame that changed, only its changed pixels
// on the software renderer) against every frame drawn whole and presented
// (how the app drew before), in the same run.
//
// Then idle with sound, side by side: the app on the sampler and an SDL
// audio device (the desktop's 128-frame buffer) against a bare SDL program
// that opens the same device, keeps it silent and waits for events in a
// window of the same renderer. SDL_AUDIODRIVER chooses the device (dummy
// when unset, so that the run does not depend on a sound card).
//
//   tests/sdl/with_display.sh ./idle_bench [seconds [software|opengl|chosen|sound|bare|app]]
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <SDL.h>

#include <chrono>

#include "bench/sdl/bench_window.h"
#include "platform/audio/sampler_sound.h"
#include "platform/audio/sdl_audio_output.h"
#include "platform/headless/sound.h"

namespace {

double cpu_seconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

using mk::bench::rank;

struct Row {
  std::string renderer;
  bool whole = false;
  double idle_pct = 0;
  long long presented = 0, frames = 0;
  double change_median = 0, change_p99 = 0;
  double idle_frame_ms = 0;  // one idle frame's own time (median)
};

enum class Renderer { software, opengl, chosen };

bool measure(Renderer renderer, bool whole, int seconds, Row& row) {
  mk::sdl::SdlClock clock;
  mk::headless::HeadlessSound sound{clock};
  mk::bench::BenchWindow w(sound, renderer == Renderer::software, renderer == Renderer::opengl);
  if (!w.ok()) {
    std::printf("no window: %s\n", w.host->error().c_str());
    return false;
  }
  auto& host = w.host;
  host->draw.set_always_draw(whole);
  w.open_main(120);  // past the screen's fade-in
  row.renderer = host->window().renderer_name();
  if (renderer == Renderer::chosen) row.renderer = "chosen: " + row.renderer;
  row.whole = whole;

  const long long before = host->presented();
  const double cpu0 = cpu_seconds();
  const int frames = seconds * host->runtime().frame_rate();
  host->clear_timings();
  host->set_record_timings(true);
  host->run(frames, true);
  host->set_record_timings(false);
  row.idle_pct = (cpu_seconds() - cpu0) / seconds * 100;
  {
    std::vector<double> idle;
    for (const auto& t : host->timings()) idle.push_back(t.frame_ms);
    row.idle_frame_ms = rank(idle, 0.5);
  }
  row.presented = host->presented() - before;
  row.frames = frames;

  host->clear_timings();
  host->set_record_timings(true);
  for (int i = 0; i < 600; ++i) {
    if (i % 2 == 0)
      host->input.keys.press(mk::KeySource::computer_keyboard, i % 4 == 0 ? 3 : 17);
    else
      host->input.keys.release_all();
    host->frame();
  }
  std::vector<double> ms;
  for (const auto& t : host->timings()) ms.push_back(t.frame_ms);
  row.change_median = rank(ms, 0.5);
  row.change_p99 = rank(ms, 0.99);
  return true;
}

constexpr int kBuffer = 128;  // the desktop's audio buffer

// CPU time and times scheduled of each thread of this process, from the
// kernel's per-thread counters (nanoseconds, not the 10 ms ticks of
// getrusage): where the idle cost sits, and how often each thread wakes.
struct ThreadUse {
  double main_ns = 0, audio_ns = 0, other_ns = 0;
  double main_runs = 0, audio_runs = 0, other_runs = 0;
};

ThreadUse thread_use() {
  ThreadUse u;
  const std::string self = std::to_string(getpid());
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
    const std::string tid = task.path().filename().string();
    std::FILE* f = std::fopen((task.path() / "schedstat").c_str(), "r");
    if (!f) continue;
    unsigned long long run = 0, wait = 0, slices = 0;
    const bool ok = std::fscanf(f, "%llu %llu %llu", &run, &wait, &slices) == 3;
    std::fclose(f);
    if (!ok) continue;
    char comm[64] = "";
    if (std::FILE* c = std::fopen((task.path() / "comm").c_str(), "r")) {
      if (!std::fgets(comm, sizeof comm, c)) comm[0] = 0;
      std::fclose(c);
    }
    double& ns = tid == self ? u.main_ns : std::strncmp(comm, "SDLAudio", 8) == 0 ? u.audio_ns : u.other_ns;
    double& runs = tid == self ? u.main_runs
                   : std::strncmp(comm, "SDLAudio", 8) == 0 ? u.audio_runs
                                                              : u.other_runs;
    ns += static_cast<double>(run);
    runs += static_cast<double>(slices);
  }
  return u;
}

struct SoundRow {
  std::string what, renderer, driver;
  int buffer = 0;
  double idle_pct = 0;
  // Share of a core and times scheduled a second, by thread.
  double main_pct = 0, audio_pct = 0, other_pct = 0;
  double main_wakes = 0, audio_wakes = 0, other_wakes = 0;
};

// Measures `seconds` of `wait` into the row. Never inlined, so that a
// profiler counts only the idle time, e.g. valgrind --tool=callgrind
// --collect-atstart=no --toggle-collect='*measure_idle*' ./idle_bench 20 app
template <typename Wait>
[[gnu::noinline]] void measure_idle(int seconds, SoundRow& row, Wait wait) {
  const ThreadUse t0 = thread_use();
  const double cpu0 = cpu_seconds();
  const auto start = std::chrono::steady_clock::now();
  wait();
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const ThreadUse t1 = thread_use();
  row.idle_pct = (cpu_seconds() - cpu0) / s * 100;
  row.main_pct = (t1.main_ns - t0.main_ns) / s / 1e7;
  row.audio_pct = (t1.audio_ns - t0.audio_ns) / s / 1e7;
  row.other_pct = (t1.other_ns - t0.other_ns) / s / 1e7;
  row.main_wakes = (t1.main_runs - t0.main_runs) / s;
  row.audio_wakes = (t1.audio_runs - t0.audio_runs) / s;
  row.other_wakes = (t1.other_runs - t0.other_runs) / s;
  (void)seconds;
}

void silence(void*, Uint8* stream, int len) { std::memset(stream, 0, static_cast<size_t>(len)); }

// A bare SDL program: a window drawn once, the audio device open and
// silent, waiting for events.
bool bare_program(int seconds, SoundRow& row) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0) return false;
  SDL_Window* win = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720, 0);
  SDL_Renderer* r = win ? SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE) : nullptr;
  SDL_AudioSpec want{}, have{};
  want.freq = 48000;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = kBuffer;
  want.callback = &silence;
  const SDL_AudioDeviceID dev =
      r ? SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_SAMPLES_CHANGE) : 0;
  bool ok = dev != 0;
  if (ok) {
    SDL_PauseAudioDevice(dev, 0);
    SDL_SetRenderDrawColor(r, 40, 30, 20, 255);
    SDL_RenderClear(r);
    SDL_RenderPresent(r);
    row.what = "bare SDL program";
    row.renderer = "software";
    row.driver = SDL_GetCurrentAudioDriver();
    row.buffer = have.samples;
    measure_idle(seconds, row, [&] {
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
      SDL_Event e;
      while (std::chrono::steady_clock::now() < end) SDL_WaitEventTimeout(&e, 100);
    });
    SDL_CloseAudioDevice(dev);
  }
  if (r) SDL_DestroyRenderer(r);
  if (win) SDL_DestroyWindow(win);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_AUDIO);
  return ok;
}

// The app's main screen, idle, with its sound on an audio device.
bool app_with_sound(int seconds, SoundRow& row) {
  mk::SamplerSound engine;
  mk::SdlAudioOutput out;
  std::string error;
  if (!out.open(engine, {kBuffer}, &error)) {
    std::printf("no audio device: %s\n", error.c_str());
    return false;
  }
  {
    mk::bench::BenchWindow w(engine, false, false);
    if (!w.ok()) return false;
    w.host->before_frame = [&] { engine.update(); };
    w.open_main(120);
    row.what = "the app, main screen";
    row.renderer = w.host->window().renderer_name();
    row.driver = SDL_GetCurrentAudioDriver();
    row.buffer = out.buffer_frames();
    measure_idle(seconds, row, [&] { w.host->run(seconds * w.host->runtime().frame_rate(), true); });
  }
  out.close();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  const std::string only = argc > 2 ? argv[2] : "";
  std::vector<Row> rows;
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  const std::pair<Renderer, const char*> renderers[] = {
      {Renderer::software, "software"}, {Renderer::opengl, "opengl"}, {Renderer::chosen, "chosen"}};
  for (const auto& [renderer, name] : renderers)
    for (bool whole : {true, false}) {
      if (!only.empty() && only != name) continue;
      if (renderer == Renderer::chosen && whole) continue;
      Row r;
      if (measure(renderer, whole, seconds, r)) rows.push_back(r);
    }
  std::printf("Main screen, 1280x720 window, 60 frames a second; idle over %d s, then 600\n"
              "frames with a key going down or up in every frame:\n", seconds);
  std::printf("  %-18s %-18s %9s %11s %14s %12s %10s\n", "renderer", "frames", "idle CPU",
              "idle frame", "presented", "change med", "p99");
  for (const Row& r : rows)
    std::printf("  %-18s %-18s %8.1f%% %8.3f ms %7lld/%-6lld %9.3f ms %7.3f ms\n", r.renderer.c_str(),
                r.whole ? "every frame whole" : "changes only", r.idle_pct, r.idle_frame_ms,
                r.presented, r.frames, r.change_median, r.change_p99);
  const bool sound = only.empty() || only == "sound";
  if (!sound && only != "bare" && only != "app") return 0;
  // Side by side, twice each, alternating ("bare" or "app": that side once,
  // for a profiler).
  std::vector<SoundRow> sound_rows;
  for (int round = 0; round < (sound ? 2 : 1); ++round) {
    SoundRow bare, app;
    if (only != "app" && bare_program(seconds, bare)) sound_rows.push_back(bare);
    if (only != "bare" && app_with_sound(seconds, app)) sound_rows.push_back(app);
  }
  std::printf("\nIdle with sound over %d s each, 48000 Hz float stereo, the same device:\n", seconds);
  std::printf("(by thread: share of a core, and times it ran a second)\n");
  std::printf("  %-22s %-10s %-8s %7s %9s %16s %16s %16s\n", "program", "renderer", "driver", "buffer",
              "idle CPU", "main thread", "audio thread", "other threads");
  for (const SoundRow& r : sound_rows)
    std::printf("  %-22s %-10s %-8s %7d %8.2f%% %7.2f%% %6.0f/s %7.2f%% %6.0f/s %7.2f%% %6.0f/s\n",
                r.what.c_str(), r.renderer.c_str(), r.driver.c_str(), r.buffer, r.idle_pct, r.main_pct,
                r.main_wakes, r.audio_pct, r.audio_wakes, r.other_pct, r.other_wakes);
  return 0;
}
