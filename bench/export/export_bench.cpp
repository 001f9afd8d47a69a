// Song export speed, as a multiple of real time, for a 5-minute song: the
// WAV export (the sampler and mixer offline, 48 kHz float stereo) and the
// MIDI file export, side by side with FluidSynth rendering the same exported
// MIDI file to a 48 kHz float WAV in the same run (FluidR3 GM, its default
// 4th-order interpolation, reverb and chorus off, one thread).
//
// The song: the Piano with the Violin as the second voice, Rast on Do, a
// rhythm from 2 s on, a note every 120 ms on random keys, each held 100 ms
// (2500 notes, 5000 voices with the second voice; the Piano rings out). The sounds are rendered
// first into a temporary bank (not timed).
//
//   ./export_bench [runs]
#include <fluidsynth.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "export/song_export.h"
#include "platform/storage.h"
#include "rhythm/bank_rhythms.h"
#include "soundbank/bank_builder.h"
#include "soundbank/instrument_bank.h"
#include "soundbank/rhythm_bank.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kSongSeconds = 300;
constexpr int kRhythm = 0;  // catalogue index: rhythm number 377

std::string song_text() {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> key(0, 24);
  std::vector<int> rows(25, 0);
  std::string keis = "[Keis]\n";
  int notes = 0, max_row = 1;
  for (double t = 100; t + 300 < kSongSeconds * 1000; t += 120, ++notes) {
    int k = key(rng);
    // A key is pressed again only after its last release.
    keis += std::to_string(k) + "-" + std::to_string(rows[k]++) + "=" + std::to_string(static_cast<int>(t)) + "\n";
    keis += std::to_string(k) + "-" + std::to_string(rows[k]++) + "=" + std::to_string(static_cast<int>(t + 100)) + "\n";
    max_row = std::max(max_row, rows[k] + 1);
  }
  return keis + "[Tone]\nKey2Tone=0.9715318\nKey6Tone=0.9715318\nKey9Tone=0.9715318\nKey13Tone=0.9715318\n" +
         "[Tool]\nMusic Mkam=Rast_Do\nMusic InstroName=Piano+Violin\n[ekaaa]\nsadaa=1000\nname=" +
         std::to_string(377 + kRhythm) + "\nE_vol=80\nS_vol=1\nES_vol=1\nst=2000\n[Prefs]\nMusic Row=" +
         std::to_string(max_row) + "\nMusic Keis=" + std::to_string(notes) + "\nMusic Time=" +
         std::to_string(kSongSeconds) + "\nMusic Name=bench\n[Piano_2.0]\nVersion=v2.0\n";
}

double fluidsynth_render(const fs::path& mid, const fs::path& wav) {
  fluid_settings_t* s = new_fluid_settings();
  fluid_settings_setnum(s, "synth.sample-rate", 48000);
  fluid_settings_setstr(s, "audio.file.name", wav.string().c_str());
  fluid_settings_setstr(s, "audio.file.type", "wav");
  fluid_settings_setstr(s, "audio.file.format", "float");
  fluid_settings_setstr(s, "player.timing-source", "sample");
  fluid_settings_setint(s, "synth.lock-memory", 0);
  fluid_settings_setint(s, "synth.reverb.active", 0);
  fluid_settings_setint(s, "synth.chorus.active", 0);
  fluid_settings_setint(s, "synth.cpu-cores", 1);
  fluid_synth_t* synth = new_fluid_synth(s);
  fluid_synth_sfload(synth, mk::kGeneralMidiSoundfont, 1);
  fluid_player_t* player = new_fluid_player(synth);
  fluid_player_add(player, mid.string().c_str());
  auto t0 = Clock::now();
  fluid_player_play(player);
  fluid_file_renderer_t* r = new_fluid_file_renderer(synth);
  while (fluid_player_get_status(player) == FLUID_PLAYER_PLAYING)
    if (fluid_file_renderer_process_block(r) != FLUID_OK) break;
  double secs = std::chrono::duration<double>(Clock::now() - t0).count();
  delete_fluid_file_renderer(r);
  delete_fluid_player(player);
  delete_fluid_synth(synth);
  delete_fluid_settings(s);
  return secs;
}

double rank(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  size_t i = static_cast<size_t>(std::ceil(q * static_cast<double>(v.size())));
  return v[std::clamp<size_t>(i, 1, v.size()) - 1];
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const fs::path dir = fs::temp_directory_path() / ("maqamkeys-export-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);

  // The sounds the song plays.
  std::vector<mk::RenderJob> jobs;
  for (const auto& ins : mk::bank_instruments())
    if (std::string(ins.prefix) == "Piano" || std::string(ins.prefix) == "Violin")
      for (int k = 0; k < 25; ++k) jobs.push_back(mk::key_job(ins, k));
  jobs.push_back(mk::rhythm_job(mk::bank_rhythms(), kRhythm));
  mk::BankSettings bs;
  bs.cache_dir = (dir / "sounds").string();
  mk::BankBuilder bank(bs, jobs);
  if (!bank.run()) {
    std::printf("the sounds failed to render: %s\n", bank.error().c_str());
    return 1;
  }

  const fs::path song = dir / "bench.ini";
  mk::write_file_atomic(song, song_text());
  mk::ExportSettings settings;
  settings.wav.sound_folders = {bs.cache_dir};
  settings.wav.app_files = MAQAMKEYS_ASSET_DIR;

  std::vector<double> wav, mid, fluid;
  for (int i = 0; i < runs; ++i) {
    std::string error;
    auto t0 = Clock::now();
    if (!mk::export_song(song, dir / "out.wav", settings, error)) {
      std::printf("WAV export failed: %s\n", error.c_str());
      return 1;
    }
    auto t1 = Clock::now();
    if (!mk::export_song(song, dir / "out.mid", settings, error)) {
      std::printf("MIDI export failed: %s\n", error.c_str());
      return 1;
    }
    auto t2 = Clock::now();
    wav.push_back(std::chrono::duration<double>(t1 - t0).count());
    mid.push_back(std::chrono::duration<double>(t2 - t1).count());
    fluid.push_back(fluidsynth_render(dir / "out.mid", dir / "fluid.wav"));
  }
  const auto wav_bytes = fs::file_size(dir / "out.wav");
  // The figure is of real sound: the level of the file written, read back.
  double peak = 0, sum = 0, seconds = 0;
  SF_INFO info{};
  if (SNDFILE* f = sf_open((dir / "out.wav").string().c_str(), SFM_READ, &info)) {
    std::vector<float> block(4096 * static_cast<size_t>(info.channels));
    sf_count_t got, values = 0;
    while ((got = sf_readf_float(f, block.data(), 4096)) > 0) {
      for (sf_count_t i = 0; i < got * info.channels; ++i) {
        const double x = block[static_cast<size_t>(i)];
        peak = std::max(peak, std::abs(x));
        sum += x * x;
      }
      values += got * info.channels;
    }
    sf_close(f);
    seconds = static_cast<double>(info.frames) / info.samplerate;
    sum = values ? sum / static_cast<double>(values) : 0;
  }
  const double rms = std::sqrt(sum);
  std::printf("Export of a %.0f s song (Piano + Violin, Rast on Do, a rhythm; a note every 120 ms),\n"
              "48 kHz float stereo, %s build, %d runs, median [min]:\n", kSongSeconds,
#ifdef NDEBUG
              "optimised",
#else
              "debug",
#endif
              runs);
  auto line = [&](const char* what, const std::vector<double>& v) {
    const double med = rank(v, 0.5), min = *std::min_element(v.begin(), v.end());
    std::printf("  %-46s %8.3f s  %8.1f x real time  [%.3f s]\n", what, med, kSongSeconds / med, min);
  };
  line("maqamkeys --export song.wav (sampler, cubic)", wav);
  line("maqamkeys --export song.mid", mid);
  line("FluidSynth, the exported song.mid (peer)", fluid);
  std::printf("  WAV written: %.1f MiB, %.1f s, peak %.2f, RMS %.3f\n", static_cast<double>(wav_bytes) / (1 << 20),
              seconds, peak, rms);
  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}
