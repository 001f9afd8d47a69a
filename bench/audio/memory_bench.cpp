// Memory of the sound, side by side in one run, each figure the resident
// set of a fresh process of this program (same libraries, same start):
// - the app on the sampler engine after choosing each of the 15 instruments
//   in turn as the picker does (16-bit samples, an instrument's samples
//   given back when no voice uses it);
// - the engine holding all 375 key sounds at once, 16-bit and as floats
//   (what it held before: every instrument ever chosen, as floats);
// - FluidSynth with its whole General MIDI bank (FluidR3_GM) loaded.
//
//   audio_memory_bench [BANK_DIR]   (without it the bank is rendered first)
#include <fluidsynth.h>
#include <unistd.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "audio/sample_file.h"
#include "audio/sample_locator.h"
#include "audio/sampler_sound.h"
#include "core/app.h"
#include "instruments/catalogue.h"
#include "instruments/voices.h"
#include "platform/headless/host.h"
#include "rhythm/bank_rhythms.h"
#include "soundbank/bank_builder.h"
#include "soundbank/fluid_renderer.h"
#include "soundbank/instrument_bank.h"
#include "soundbank/rhythm_bank.h"

namespace fs = std::filesystem;

namespace {

long rss_kb() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// Mixes and takes in the engine's reports until the given-back samples are
// freed (the loader thread frees them).
void settle(mk::SamplerSound& sound) {
  std::vector<float> buf(2 * 256);
  for (int i = 0; i < 20; ++i) {
    sound.mix(buf.data(), 256);
    sound.update();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

int measure(const std::string& what, const fs::path& bank) {
  const long base = rss_kb();
  size_t bytes = 0;
  if (what == "fluidsynth") {
    fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
    fluid_settings_t* set = new_fluid_settings();
    fluid_synth_t* synth = new_fluid_synth(set);
    if (fluid_synth_sfload(synth, mk::kGeneralMidiSoundfont, 1) < 0) return 1;
    std::printf("%ld %ld 0\n", base, rss_kb());
    return 0;
  }
  if (what == "app") {
    mk::SamplerSound sound({}, mk::SampleLocator({bank.string()}).source());
    const fs::path storage = fs::temp_directory_path() / ("mk_memory_bench_" + std::to_string(::getpid()));
    {
      mk::headless::HeadlessHost host(storage, {});
      mk::Platform platform{host.input, host.draw, sound, host.clock, host.storage, host.net, host.dialogs,
                            host.device, host.recorder, host.share, {}, {}};
      mk::Runtime runtime(platform);
      mk::App app(platform, runtime);
      for (int position = 0; position < 15; ++position) {
        mk::select_instrument(app, position, false);
        sound.wait_loaded(60000);
        settle(sound);
      }
      bytes = sound.sample_bytes();
      std::printf("%ld %ld %zu\n", base, rss_kb(), bytes);
    }
    fs::remove_all(storage);
    return 0;
  }
  // Every key sound at once, 16-bit or as floats.
  mk::SampleSource source = mk::SampleLocator({bank.string()}).source();
  if (what == "all-float") {
    source = [bank](const std::string& name, int rate, mk::Sample* out) {
      return mk::load_sample_file((bank / (name + ".wav")).string(), rate, out);
    };
  }
  mk::SamplerSound sound({}, source);
  for (const auto& in : mk::bank_instruments())
    for (int k = 0; k < 25; ++k) sound.sound(std::string(in.prefix) + std::to_string(k));
  sound.wait_loaded(60000);
  settle(sound);
  std::printf("%ld %ld %zu\n", base, rss_kb(), sound.sample_bytes());
  return 0;
}

struct Figure {
  long base = -1, rss = -1;
  size_t samples = 0;
};

// Runs this program again to measure `what` in a process of its own.
Figure spawn(const std::string& what, const fs::path& bank) {
  int out[2];
  if (::pipe(out) != 0) return {};
  pid_t child = ::fork();
  if (child == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    const std::string arg = "--measure=" + what;
    ::execl("/proc/self/exe", "audio_memory_bench", arg.c_str(), bank.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  std::string text;
  char buf[256];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  Figure f;
  if (std::sscanf(text.c_str(), "%ld %ld %zu", &f.base, &f.rss, &f.samples) != 3) return {};
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strncmp(argv[1], "--measure=", 10) == 0) return measure(argv[1] + 10, argv[2]);

  fs::path bank;
  fs::path rendered;
  if (argc >= 2) {
    bank = argv[1];
  } else {
    rendered = fs::temp_directory_path() / ("mk_memory_bench_bank_" + std::to_string(::getpid()));
    mk::BankBuilder builder({rendered.string()}, mk::full_bank_jobs(mk::bank_rhythms()));
    if (!builder.run()) {
      std::fprintf(stderr, "bank render failed: %s\n", builder.error().c_str());
      return 1;
    }
    bank = rendered;
  }
  std::printf("Resident memory, each in a fresh process (MB; the start of the process before loading in brackets)\n");
  struct Row {
    const char* what;
    const char* label;
  };
  for (Row r : {Row{"app", "maqamkeys after choosing all 15 instruments in turn"},
                Row{"all-16", "the engine holding all 375 key sounds, 16-bit"},
                Row{"all-float", "the engine holding all 375 key sounds as floats (as before)"},
                Row{"fluidsynth", "FluidSynth with the whole FluidR3 GM bank"}}) {
    Figure f = spawn(r.what, bank);
    std::printf("  %-62s %7.1f MB  (start %.1f MB; samples %.1f MB)\n", r.label, f.rss / 1024.0, f.base / 1024.0,
                f.samples / 1e6);
  }
  if (!rendered.empty()) fs::remove_all(rendered);
  return 0;
}
