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
// Then idle with sound, side by side, each round in turn: a bare SDL
// program that opens the same device, keeps it silent and waits for events
// in a window of the same renderer; the app's main screen on the sampler
// and an SDL audio device (the desktop's 128-frame buffer), in this
// process; and the app's own program (maqamkeys, with its MIDI and sound
// bank) in a process of its own. Each is measured from the kernel's
// per-thread counters: CPU time and times each thread ran (its wakes),
// main thread and audio thread apart, and set against the bare program of
// its round. SDL_AUDIODRIVER chooses the device (dummy when unset, so that
// the run does not depend on a sound card).
//
//   tests/sdl/with_display.sh ./idle_bench [seconds [software|opengl|chosen|sound|bare|app|program]]
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <SDL.h>

#include <chrono>

#include "bench/sdl/bench_window.h"
#include "audio/sampler_sound.h"
#include "platform/sdl/audio_output.h"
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
  // The stand-in plays a one-shot until it is stopped (a real engine ends
  // it with its sample): the start-up's jingle stops, so that the screen
  // comes to rest as with sound.
  sound.stop_all();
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

// CPU time and times run of each thread of a process, from the kernel's
// per-thread counters (nanoseconds, not the 10 ms ticks of getrusage):
// where the idle cost sits, and how often each thread wakes.
struct ThreadUse {
  double main_ns = 0, audio_ns = 0, other_ns = 0;
  double main_runs = 0, audio_runs = 0, other_runs = 0;
};

ThreadUse thread_use(pid_t pid) {
  ThreadUse u;
  const std::string main_tid = std::to_string(pid);
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + main_tid + "/task", ec)) {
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
    const bool main = task.path().filename().string() == main_tid;
    const bool audio = std::strncmp(comm, "SDLAudio", 8) == 0;
    (main ? u.main_ns : audio ? u.audio_ns : u.other_ns) += static_cast<double>(run);
    (main ? u.main_runs : audio ? u.audio_runs : u.other_runs) += static_cast<double>(slices);
  }
  return u;
}

struct SoundRow {
  std::string what, renderer, driver;
  int buffer = 0;
  double idle_pct = 0;  // every thread, as a share of a core
  // Share of a core and times run a second, by thread.
  double main_pct = 0, audio_pct = 0, other_pct = 0;
  double main_wakes = 0, audio_wakes = 0, other_wakes = 0;
};

void fill(SoundRow& row, const ThreadUse& t0, const ThreadUse& t1, double s) {
  row.main_pct = (t1.main_ns - t0.main_ns) / s / 1e7;
  row.audio_pct = (t1.audio_ns - t0.audio_ns) / s / 1e7;
  row.other_pct = (t1.other_ns - t0.other_ns) / s / 1e7;
  row.idle_pct = row.main_pct + row.audio_pct + row.other_pct;
  row.main_wakes = (t1.main_runs - t0.main_runs) / s;
  row.audio_wakes = (t1.audio_runs - t0.audio_runs) / s;
  row.other_wakes = (t1.other_runs - t0.other_runs) / s;
}

std::string read_file(const std::filesystem::path& f) {
  std::ifstream in(f);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Starts a process with its standard output and error into files.
pid_t spawn(std::vector<std::string> args, const std::filesystem::path& out, const std::filesystem::path& err) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

// Ends a process of the bench's own: asks (SDL makes SIGTERM a quit), then
// insists.
void stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status = 0;
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid, &status, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
}

// Waits (at most 30 s) until a file holds `text`.
bool wait_for(const std::filesystem::path& f, const std::string& text) {
  for (int i = 0; i < 600; ++i) {
    if (read_file(f).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

void silence(void*, Uint8* stream, int len) { std::memset(stream, 0, static_cast<size_t>(len)); }

// The bare SDL program, as a process of its own (idle_bench SECONDS
// bare-peer): a window drawn once, the audio device open and silent,
// waiting for events. Says "ready DRIVER BUFFER" once it waits.
int bare_peer(int seconds) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0) return 1;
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
  if (dev == 0) return 1;
  SDL_PauseAudioDevice(dev, 0);
  SDL_SetRenderDrawColor(r, 40, 30, 20, 255);
  SDL_RenderClear(r);
  SDL_RenderPresent(r);
  std::printf("ready %s %d\n", SDL_GetCurrentAudioDriver(), have.samples);
  std::fflush(stdout);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  SDL_Event e{};
  while (std::chrono::steady_clock::now() < end)
    if (SDL_WaitEventTimeout(&e, 100) && e.type == SDL_QUIT) break;
  SDL_CloseAudioDevice(dev);
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(win);
  SDL_Quit();
  return 0;
}

// The frames of the app's idle stretch. Never inlined, so that a profiler
// counts only them, e.g. valgrind --tool=callgrind --collect-atstart=no
// --toggle-collect='*idle_frames*' ./idle_bench 20 app
[[gnu::noinline]] void idle_frames(mk::sdl::SdlHost& host, int seconds) {
  host.run(static_cast<long long>(seconds) * host.runtime().frame_rate(), true);
}

#ifdef MAQAMKEYS_PROGRAM
// The app's own program (MIDI, the sound bank, every service as a user
// runs it) on its main screen, in a process of its own. Its sound bank is
// rendered once first, into a folder of the bench's own.
struct Program {
  std::filesystem::path dir;
  bool bank = false;
  pid_t pid = -1;
  int buffer = 0;
  Program() {
    std::random_device rd;
    dir = std::filesystem::temp_directory_path() / ("maqamkeys-idle-" + std::to_string(rd()));
    std::filesystem::create_directories(dir / "storage");
  }
  ~Program() {
    stop(pid);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  pid_t run(std::vector<std::string> args, const std::string& log) {
    args.insert(args.begin(), MAQAMKEYS_PROGRAM);
    args.insert(args.end(), {"--cache", (dir / "cache").string(), "--storage", (dir / "storage").string(),
                             "--config", (dir / "settings.ini").string()});
    return spawn(args, "/dev/null", dir / log);
  }
  bool render_bank() {
    if (bank) return true;
    std::printf("rendering the program's sound bank into %s (once, a few seconds)\n", dir.c_str());
    std::fflush(stdout);
    const pid_t p = run({"--render-bank"}, "bank.log");
    int status = 0;
    bank = p > 0 && waitpid(p, &status, 0) == p && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!bank) std::printf("the sound bank failed: %s\n", read_file(dir / "bank.log").c_str());
    return bank;
  }
  // Starts it on its main screen (the discard port for the library server:
  // none is asked); false when it does not get there.
  bool start() {
    if (!render_bank()) return false;
    pid = run({"--goto", "main_r", "--server-url", "http://127.0.0.1:9"}, "run.log");
    if (pid <= 0 || !wait_for(dir / "run.log", "on screen main_r")) {
      std::printf("the program did not reach its main screen: %s\n", read_file(dir / "run.log").c_str());
      stop(pid);
      pid = -1;
      return false;
    }
    const std::string text = read_file(dir / "run.log");
    const auto at = text.find(" frames a buffer");
    const auto from = at == std::string::npos ? at : text.rfind(", ", at);
    buffer = from == std::string::npos ? 0 : std::atoi(text.c_str() + from + 2);
    return true;
  }
};
#endif

// One round: the bare program, the app's main screen in this process and
// the app's program, all at once, measured over the same seconds (the
// machine's load then weighs on each alike).
#ifndef MAQAMKEYS_PROGRAM
struct Program {
  pid_t pid = -1;
  int buffer = 0;
  bool start() { return false; }
};
#endif

void idle_round(int seconds, bool bare_side, bool app_side, Program* program, std::vector<SoundRow>& rows) {
  const std::filesystem::path peer_out =
      std::filesystem::temp_directory_path() / ("maqamkeys-bare-" + std::to_string(getpid()));
  pid_t bare = -1;
  if (bare_side)
    bare = spawn({"/proc/self/exe", std::to_string(seconds + 120), "bare-peer"}, peer_out, "/dev/null");
  if (program && !program->start()) program = nullptr;
  mk::SamplerSound engine;
  mk::SdlAudioOutput out;
  std::unique_ptr<mk::bench::BenchWindow> w;
  if (app_side) {
    std::string error;
    if (!out.open(engine, {kBuffer}, &error)) {
      std::printf("no audio device: %s\n", error.c_str());
      app_side = false;
    } else {
      w = std::make_unique<mk::bench::BenchWindow>(engine, false, false);
      if (!w->ok()) {
        app_side = false;
      } else {
        w->host->before_frame = [&] { engine.update(); };
        w->open_main(120);
      }
    }
  }
  if (bare > 0 && !wait_for(peer_out, "ready")) {
    std::printf("the bare program did not start\n");
    stop(bare);
    bare = -1;
  }
  // Past the program's fade-in, and its loop at rest.
  std::this_thread::sleep_for(std::chrono::seconds(2));

  const ThreadUse b0 = thread_use(bare), a0 = thread_use(getpid());
  const ThreadUse p0 = thread_use(program ? program->pid : -1);
  const auto start = std::chrono::steady_clock::now();
  if (app_side) {
    idle_frames(*w->host, seconds);
  } else {
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
  }
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const ThreadUse b1 = thread_use(bare), a1 = thread_use(getpid());
  const ThreadUse p1 = thread_use(program ? program->pid : -1);

  const std::string driver = SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "";
  if (bare > 0) {
    SoundRow row;
    row.what = "bare SDL program";
    row.renderer = "software";
    char d[32] = "";
    std::sscanf(read_file(peer_out).c_str(), "ready %31s %d", d, &row.buffer);
    row.driver = d;
    fill(row, b0, b1, s);
    rows.push_back(row);
  }
  if (app_side) {
    SoundRow row;
    row.what = "the app, main screen";
    row.renderer = w->host->window().renderer_name();
    row.driver = driver;
    row.buffer = out.buffer_frames();
    fill(row, a0, a1, s);
    rows.push_back(row);
  }
  if (program) {
    SoundRow row;
    row.what = "the app's program";
    row.renderer = "chosen";
    row.driver = std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : "";
    row.buffer = program->buffer;
    fill(row, p0, p1, s);
    rows.push_back(row);
    stop(program->pid);
    program->pid = -1;
  }
  w.reset();
  out.close();
  stop(bare);
  std::error_code ec;
  std::filesystem::remove(peer_out, ec);
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  const std::string only = argc > 2 ? argv[2] : "";
  if (only == "bare-peer") return bare_peer(seconds);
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
  if (!sound && only != "bare" && only != "app" && only != "program") return 0;
  // All three at once, in two rounds ("bare", "app" or "program": that side
  // alone, once, for a profiler).
  std::vector<SoundRow> sound_rows;
  Program program;
  for (int round = 0; round < (sound ? 2 : 1); ++round)
    idle_round(seconds, sound || only == "bare", sound || only == "app",
               sound || only == "program" ? &program : nullptr, sound_rows);
  std::printf("\nIdle with sound over the same %d s, side by side, 48000 Hz float stereo, the same device:\n",
              seconds);
  std::printf("(by thread: share of a core, and times it ran a second)\n");
  std::printf("  %-22s %-10s %-8s %7s %9s %16s %16s %16s\n", "program", "renderer", "driver", "buffer",
              "idle CPU", "main thread", "audio thread", "other threads");
  const SoundRow* bare = nullptr;
  for (const SoundRow& r : sound_rows) {
    std::printf("  %-22s %-10s %-8s %7d %8.2f%% %7.2f%% %6.0f/s %7.2f%% %6.0f/s %7.2f%% %6.0f/s", r.what.c_str(),
                r.renderer.c_str(), r.driver.c_str(), r.buffer, r.idle_pct, r.main_pct, r.main_wakes,
                r.audio_pct, r.audio_wakes, r.other_pct, r.other_wakes);
    // Each against the bare program of its round.
    if (r.what == "bare SDL program") bare = &r;
    else if (bare && bare->idle_pct > 0) std::printf("   %.2fx the bare program", r.idle_pct / bare->idle_pct);
    std::printf("\n");
  }
  // Over every round: each side's CPU time against the bare program's.
  double total_bare = 0;
  for (const SoundRow& r : sound_rows)
    if (r.what == "bare SDL program") total_bare += r.idle_pct;
  for (const char* side : {"the app, main screen", "the app's program"}) {
    double total = 0;
    for (const SoundRow& r : sound_rows)
      if (r.what == side) total += r.idle_pct;
    if (total > 0 && total_bare > 0)
      std::printf("  over all rounds, %s: %.2fx the bare program\n", side, total / total_bare);
  }
  return 0;
}
