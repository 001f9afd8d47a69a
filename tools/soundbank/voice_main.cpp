// maqamkeys-voice-report: the bank's modelled voices (and the sampled ones
// beside them) measured for what makes a voice alive, next to the sampled
// instruments of the same families in the bank's soundfonts, rendered here
// on the same notes.
//
//   maqamkeys-voice-report DIR [--rate HZ]
//
// DIR is a rendered bank. Bowed: the Rababa and the bank's Violin and Mzmar
// beside every soundfont's violin, viola, cello and fiddle. Plucked: the
// Kanoon, the Santoor (bazaq) and the Aud beside every soundfont's harp,
// koto, sitar, banjo, shamisen, dulcimer and guitars.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio/sample_file.h"
#include "soundbank/fluid_renderer.h"
#include "soundbank/instrument_bank.h"
#include "soundbank/pitch_estimate.h"
#include "soundbank/sound_measure.h"
#include "soundbank/sound_shaping.h"
#include "tools/soundbank/voice_measure.h"

namespace fs = std::filesystem;

namespace {

constexpr double kHeldSeconds = 2.5;

void header(const char* title) {
  std::printf("\n%s\n%-26s %4s %7s %6s %6s %6s %6s %7s %7s %9s %7s\n", title, "voice", "note",
              "sd c", "vib Hz", "vib c", "onset", "HNR", "att HNR", "centr %", "gap (k)",
              "dB/oct");
}

void row(const std::string& name, int note, const mk::VoiceMeasure& m) {
  std::printf("%-26s %4d %7.2f %6.2f %6.2f %6.2f %6.1f %7.1f %7.2f %6.1f(%2d) %7.1f\n",
              name.c_str(), note, m.pitch_sd_cents, m.vibrato_hz, m.vibrato_cents,
              m.vibrato_onset_s, m.hnr_db, m.attack_hnr_db, 100 * m.centroid_spread,
              m.deepest_gap_db, m.deepest_gap_partial, m.slope_db_per_octave);
}

// One key of the bank, as it plays while held (or once, for a one-shot).
void bank_voice(const std::string& dir, const mk::BankInstrument& in, int key, int rate) {
  mk::Sample s;
  const std::string name = std::string(in.prefix) + std::to_string(key);
  if (!mk::load_sample_file((fs::path(dir) / (name + ".wav")).string(), rate, &s)) {
    std::printf("%-26s missing\n", name.c_str());
    return;
  }
  const int note = mk::key_note(in, key);
  const auto mono = mk::as_played(s, kHeldSeconds, rate);
  row("bank " + name, note, mk::measure_voice(mono, rate, mk::midi_hz(note), in.sustained));
}

// A General MIDI voice of a soundfont on one note, held or left to ring.
void reference(mk::FluidRenderer& renderer, const char* soundfont, const char* font_name,
               int program, const char* voice, int note, bool held, int rate) {
  if (!fs::is_regular_file(soundfont)) return;
  mk::RenderJob job;
  job.programs[0] = program;
  job.soundfont = soundfont;
  job.shape = held ? mk::Shape::kSustain : mk::Shape::kRingOut;
  job.notes.push_back({0, kHeldSeconds, 0, note, 100});
  std::vector<float> stereo;
  if (!renderer.render(job, kHeldSeconds + 0.2, 0, &stereo)) return;
  std::vector<float> mono = mk::mono_mix(stereo, 2);
  const int64_t start = std::max<int64_t>(0, mk::onset_frame(mono) - rate / 1000);
  mono.erase(mono.begin(), mono.begin() + start);
  mono.resize(static_cast<size_t>(kHeldSeconds * rate), 0.0f);
  row(std::string(font_name) + " " + voice, note, mk::measure_voice(mono, rate, mk::midi_hz(note), held));
}

struct Font {
  const char* file;
  const char* name;
};
const Font kFonts[] = {{mk::kGeneralMidiSoundfont, "FluidR3"},
                       {mk::kMuseScoreSoundfont, "MuseScore"},
                       {mk::kTimGm6mbSoundfont, "TimGM6mb"}};

const mk::BankInstrument* instrument(const char* prefix) {
  for (const auto& in : mk::bank_instruments())
    if (std::string(in.prefix) == prefix) return &in;
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir;
  int rate = 48000;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--rate" && i + 1 < argc) rate = std::atoi(argv[++i]);
    else if (!a.empty() && a[0] != '-' && dir.empty()) dir = a;
    else dir.clear(), i = argc;
  }
  if (dir.empty() || rate < 8000 || rate > 384000) {
    std::fprintf(stderr, "usage: maqamkeys-voice-report DIR [--rate HZ]\n");
    return 2;
  }
  mk::FluidRenderer renderer(rate);
  std::string error;
  if (!renderer.load(mk::kGeneralMidiSoundfont, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const int keys[] = {0, 7, 14};

  header("Bowed strings (sd c: pitch spread; vib: strongest movement 3-9 Hz, its depth and onset)");
  for (const char* prefix : {"Rababa", "Violin", "Mzmar"})
    for (int k : keys) bank_voice(dir, *instrument(prefix), k, rate);
  const struct { int program; const char* name; } bowed[] = {{40, "violin"}, {41, "viola"}, {42, "cello"}, {110, "fiddle"}};
  for (const Font& f : kFonts)
    for (const auto& b : bowed)
      for (int k : keys)
        reference(renderer, f.file, f.name, b.program, b.name, mk::key_note(*instrument("Rababa"), k), true, rate);

  header("Plucked strings (dB/oct: slope of partials 1-8 at 50-250 ms; att HNR: the first 40 ms)");
  for (const char* prefix : {"Kanoon", "Santoor", "Aud"})
    for (int k : keys) bank_voice(dir, *instrument(prefix), k, rate);
  const struct { int program; const char* name; } plucked[] = {
      {46, "harp"}, {107, "koto"}, {104, "sitar"}, {105, "banjo"}, {106, "shamisen"},
      {15, "dulcimer"}, {24, "nylon guitar"}, {25, "steel guitar"}};
  for (const Font& f : kFonts)
    for (const auto& p : plucked)
      for (int k : keys)
        reference(renderer, f.file, f.name, p.program, p.name, mk::key_note(*instrument("Kanoon"), k), false, rate);
  return 0;
}
