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

#include "audio/sample_file.h"
#include "soundbank/fluid_renderer.h"
#include "soundbank/instrument_bank.h"
#include "soundbank/pitch_estimate.h"
#include "soundbank/sound_measure.h"
#include "soundbank/sound_shaping.h"
#include "tools/soundbank/reference_voices.h"
#include "tools/soundbank/voice_measure.h"

namespace fs = std::filesystem;

namespace {

constexpr double kHeldSeconds = 2.5;
constexpr int kKeys[] = {0, 7, 14};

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

const mk::BankInstrument* instrument(const char* prefix) {
  for (const auto& in : mk::bank_instruments())
    if (std::string(in.prefix) == prefix) return &in;
  return nullptr;
}

// The voices of every installed soundfont on the keys of `beside`.
void references(mk::FluidRenderer& renderer, const std::vector<mk::ReferenceVoice>& voices,
                const char* beside, bool held, int rate) {
  for (const mk::ReferenceFont& f : mk::reference_fonts())
    for (const mk::ReferenceVoice& v : voices)
      for (int k : kKeys) {
        const int note = mk::key_note(*instrument(beside), k);
        const auto mono = mk::render_reference(renderer, f, v, note, held, kHeldSeconds);
        if (!mono.empty())
          row(std::string(f.name) + " " + v.name, note, mk::measure_voice(mono, rate, mk::midi_hz(note), held));
      }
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
  header("Bowed strings (sd c: pitch spread; vib: strongest movement 3-9 Hz, its depth and onset)");
  for (const char* prefix : {"Rababa", "Violin", "Mzmar"})
    for (int k : kKeys) bank_voice(dir, *instrument(prefix), k, rate);
  references(renderer, mk::bowed_references(), "Rababa", true, rate);

  header("Plucked strings (dB/oct: slope of partials 1-8 at 50-250 ms; att HNR: around the attack)");
  for (const char* prefix : {"Kanoon", "Santoor", "Aud"})
    for (int k : kKeys) bank_voice(dir, *instrument(prefix), k, rate);
  references(renderer, mk::plucked_references(), "Kanoon", false, rate);
  return 0;
}
