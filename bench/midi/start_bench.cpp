// Warm start of the desktop app beside a bare SDL window, where the MIDI
// system is neither an ALSA sequencer nor a JACK server (the case in which
// start-up once slept 0.43 s in a JACK probe before its first frame).
//
// Each row runs both programs in turn, `runs` times each after one run of
// each that warms the caches, and reports the median and the least wall
// time from exec to exit:
// - the app shows one frame and quits (`maqamkeys --frames 1`, a storage of
//   its own, a sound bank rendered beforehand), against the bare window;
// - the same with sound: the app on the audio device, the bare window with
//   a device of the same format open.
// Both run under the same display and audio driver (SDL_AUDIODRIVER=dummy
// unless set), JACK_DEFAULT_SERVER names a server that does not exist.
// With OTHER, another build of the app (an older one, say) runs in the same
// rows. Then the time RtMidiBackend's constructor keeps the calling thread
// (the frame loop) in the same situation.
//
//   tests/sdl/with_display.sh ./start_bench [runs [OTHER]]
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/midi/rtmidi_midi.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

struct SteadyClock : mk::Clock {
  double now_ms() const override { return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count(); }
  mk::DateTime date() const override { return {}; }
};

// Wall seconds from exec to exit; negative when it failed.
double run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::vector<std::string> a = args;
  for (auto& s : a) argv.push_back(s.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const auto t0 = Clock::now();
  const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  const double s = std::chrono::duration<double>(Clock::now() - t0).count();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? s : -1;
}

struct Times {
  std::vector<double> v;
  double median() const {
    auto s = v;
    std::sort(s.begin(), s.end());
    return s.empty() ? 0 : s[s.size() / 2];
  }
  double least() const { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }
};

struct Program {
  const char* name;
  std::vector<std::string> args;
};

// The programs in turn, `runs` times each after one warming run each.
void row(const char* what, const std::vector<Program>& programs, int runs) {
  for (const Program& p : programs)
    if (run(p.args) < 0) {
      std::printf("%-24s %s failed to run\n", what, p.name);
      return;
    }
  std::vector<Times> t(programs.size());
  for (int i = 0; i < runs; ++i)
    for (size_t p = 0; p < programs.size(); ++p) t[p].v.push_back(run(programs[p].args));
  std::printf("%-24s", what);
  for (size_t p = 0; p < programs.size(); ++p)
    std::printf("  %s median %.3f s least %.3f s", programs[p].name, t[p].median(), t[p].least());
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  setenv("SDL_AUDIODRIVER", getenv("SDL_AUDIODRIVER") ? getenv("SDL_AUDIODRIVER") : "dummy", 1);
  const std::string server = "mk-none-" + std::to_string(::getpid());
  setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
  setenv("JACK_NO_START_SERVER", "1", 1);

  const fs::path dir = fs::temp_directory_path() / ("maqamkeys-start-bench-" + std::to_string(std::random_device{}()));
  fs::create_directories(dir);
  const std::string app = MAQAMKEYS_BINARY, bare = BARE_WINDOW_BINARY, other = argc > 2 ? argv[2] : "";
  const std::vector<std::string> common = {app, "--storage", (dir / "storage").string(), "--config",
                                           (dir / "settings.ini").string(), "--cache", (dir / "cache").string()};
  std::printf("rendering the sound bank for the warm starts...\n");
  std::vector<std::string> render = common;
  render.push_back("--render-bank");
  if (run(render) < 0) std::printf("the sound bank failed: the app rows start without it\n");
  std::printf("SDL_AUDIODRIVER=%s, no ALSA sequencer%s, no JACK server; %d runs each\n", getenv("SDL_AUDIODRIVER"),
              access("/dev/snd/seq", F_OK) == 0 ? " (but /dev/snd/seq is there)" : "", runs);

  std::vector<std::string> silent = common, sound = common;
  for (auto* v : {&silent, &sound}) {
    v->push_back("--frames");
    v->push_back("1");
  }
  silent.push_back("--silent");
  auto as_other = [&](std::vector<std::string> v) {
    v[0] = other;
    v[2] += "-other";  // a storage of its own
    return v;
  };
  std::vector<Program> quiet = {{"app", silent}, {"bare SDL", {bare}}};
  std::vector<Program> loud = {{"app", sound}, {"bare SDL", {bare, "--audio"}}};
  if (!other.empty()) {
    quiet.push_back({"other", as_other(silent)});
    loud.push_back({"other", as_other(sound)});
  }
  row("first frame, no sound", quiet, runs);
  row("first frame, with sound", loud, runs);

  // The frame loop's share of MIDI's start.
  SteadyClock clock;
  Times ctor;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = Clock::now();
    mk::RtMidiBackend midi(mk::RtMidiSettings{}, clock);
    ctor.v.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
  }
  std::printf("RtMidiBackend constructor on the calling thread: median %.6f s, least %.6f s\n", ctor.median(),
              ctor.least());
  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}
