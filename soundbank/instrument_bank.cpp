#include "soundbank/instrument_bank.h"

#include <cmath>
#include <string>

#include "soundbank/bowed_string.h"
#include "soundbank/fluid_renderer.h"
#include "soundbank/pitch_estimate.h"
#include "soundbank/plucked_string.h"

namespace mk {

const std::vector<BankInstrument>& bank_instruments() {
  // The register of each: key C1 is the MIDI note given (48 = C3, 60 = C4).
  // Each GM voice comes from the soundfont that measured best for it
  // (soundbank/README.md: the pitch methods agree on its samples, its
  // loops are clean, it differs from the other instruments).
  static const std::vector<BankInstrument> table = {
      {"Piano", 0, 48, false, Synth::kGeneralMidi, kMuseScoreSoundfont},  // grand piano
      {"Gitar", 24, 48, false, Synth::kGeneralMidi, kTimGm6mbSoundfont},  // nylon guitar
      {"Kanoon", kPluckedQanoon, 60, false, Synth::kPluckedString},
      {"Aud", kPluckedOud, 48, false, Synth::kPluckedString},
      {"Santoor", kPluckedBuzuq, 60, false, Synth::kPluckedString},  // bazaq
      {"Watariat", 48, 48, true, Synth::kGeneralMidi, kMuseScoreSoundfont},  // strings
      {"Bouq", 61, 48, true, Synth::kGeneralMidi, kMuseScoreSoundfont},  // brass section
      {"FLUT", 75, 60, true, Synth::kGeneralMidi},       // pan flute for the nay
      {"Violin", 40, 60, true, Synth::kGeneralMidi, kTimGm6mbSoundfont},  // violin
      {"Mijuiz", 111, 60, true, Synth::kGeneralMidi},    // shanai for the mijwiz
      {"Klarnet", 71, 60, true, Synth::kGeneralMidi},    // clarinet
      {"Accordion", 21, 60, true, Synth::kGeneralMidi},  // accordion
      {"Rababa", 0, 48, true, Synth::kBowedString},  // rebab
      {"Mzmar", 42, 48, true, Synth::kGeneralMidi, kMuseScoreSoundfont},  // cello
      {"Taud", kPluckedOud, 48, true, Synth::kPluckedString},  // oud tremolo
  };
  return table;
}

int key_semitone(int key) {
  static const int semis[25] = {0,  2,  4,  5,  7,  9,  11, 12, 14, 16, 17, 19, 21,
                                23, 24, 1,  3,  6,  8,  10, 13, 15, 18, 20, 22};
  return (key >= 0 && key < 25) ? semis[key] : 0;
}

int key_note(const BankInstrument& instrument, int key) {
  return instrument.c1 + key_semitone(key);
}

RenderJob key_job(const BankInstrument& in, int key) {
  RenderJob job;
  job.name = std::string(in.prefix) + std::to_string(key);
  job.group = in.prefix;
  job.synth = in.synth;
  job.channels = 1;
  job.programs[0] = in.program;
  if (in.soundfont) job.soundfont = in.soundfont;
  int note = key_note(in, key);
  job.tune_note = note;
  const std::string prefix = in.prefix;
  if (prefix == "Mzmar") {
    // The cello's body: warm low resonances, a softer top than the section.
    job.voicing = {{220, 5, 1.0}, {2500, -6, 0.7}};
  } else if (prefix == "Bouq") {
    // The brass section's blare.
    job.voicing = {{2500, 4, 0.8}};
  } else if (prefix == "Gitar") {
    // The nylon guitar's hollow, rounded sound.
    job.voicing = {{110, 3, 1.2}, {1600, -5, 0.8}};
  }
  if (prefix == "Taud") {
    // Tremolo: strokes about 12 a second, each a whole number of the
    // string's periods apart, down and up strokes a little apart in force;
    // the pattern of two strokes repeats exactly.
    const double period = 1 / midi_hz(note);
    const double stroke = std::round(1.0 / 12 / period) * period;
    job.shape = Shape::kSustain;
    job.flatten = false;
    job.pattern = 2 * stroke;
    job.length = 2.4;
    for (int i = 0; i * stroke < job.length; ++i)
      job.notes.push_back({i * stroke, stroke * 0.9, 0, note, i % 2 ? 84 : 100});
  } else if (in.synth == Synth::kBowedString) {
    // The loop is one bow cycle, in which the model's movements repeat;
    // long enough a render for the loop to start past the vibrato's onset.
    job.shape = Shape::kSustain;
    job.flatten = false;
    job.pattern = bow_cycle(midi_hz(note));
    job.length = 3.6;
    job.notes.push_back({0, job.length, 0, note, 100});
  } else if (in.sustained) {
    job.shape = Shape::kSustain;
    job.length = 2.6;
    job.notes.push_back({0, job.length, 0, note, 100});
  } else {
    // Struck and plucked notes ring until they have died away (60 dB down);
    // the length only bounds the render.
    job.shape = Shape::kRingOut;
    job.length = in.synth == Synth::kPluckedString ? 8 : 24;
    job.notes.push_back({0, job.length, 0, note, 100});
  }
  return job;
}

std::vector<RenderJob> jingle_jobs() {
  std::vector<RenderJob> jobs;
  // Logo: a qanoon run up the Hijaz scale on D over a soft string chord,
  // closed by a finger-cymbal ring.
  {
    RenderJob j;
    j.name = "jingle_logo";
    j.group = "jingle";
    j.shape = Shape::kAsIs;
    j.channels = 2;
    j.reverb = true;
    j.length = 3.2;
    j.loudness_db = -23;
    j.programs[0] = 46;  // harp
    j.programs[1] = 49;  // slow strings
    const int run[] = {62, 63, 66, 67, 69, 70, 72, 74};
    for (int i = 0; i < 8; ++i) j.notes.push_back({0.07 * i, 1.6, 0, run[i], 70 + 4 * i});
    for (int k : {50, 57, 62, 66}) j.notes.push_back({0.1, 2.2, 1, k, 70});
    j.notes.push_back({0.56, 2.0, 0, 86, 90});
    j.notes.push_back({0.56, 1.0, 9, 81, 70});  // open triangle
    j.controls.push_back({0, 0, 10, 44});       // harp a little left
    j.controls.push_back({0, 1, 10, 84});       // strings a little right
    jobs.push_back(std::move(j));
  }
  // Intro: an oud phrase in maqam Rast on C (E and B a quarter tone low)
  // with a frame-drum pattern and a string drone.
  {
    RenderJob j;
    j.name = "jingle_intro";
    j.group = "jingle";
    j.shape = Shape::kAsIs;
    j.channels = 2;
    j.reverb = true;
    j.length = 4.4;
    j.loudness_db = -23;
    j.programs[0] = 24;  // nylon guitar: the natural notes
    j.programs[1] = 24;  // the same, a quarter tone low
    j.programs[2] = 48;  // strings
    j.controls.push_back({0, 1, -1, 8192 - 2048});  // -50 cents (bend range 2)
    const double beat = 0.3;
    // (time in beats, key, quarter-flat)
    struct N { double t; int key; bool flat; double len; };
    const N phrase[] = {{0, 60, false, 1}, {1, 62, false, 1}, {2, 64, true, 1},
                        {3, 65, false, 1}, {4, 67, false, 2}, {6, 65, false, 1},
                        {7, 64, true, 1},  {8, 62, false, 1}, {9, 64, true, 1},
                        {10, 60, false, 4}};
    for (const N& n : phrase)
      j.notes.push_back({n.t * beat, n.len * beat * 1.6, n.flat ? 1 : 0, n.key, 96});
    j.notes.push_back({0, 4.0, 2, 48, 58});
    j.notes.push_back({0, 4.0, 2, 55, 52});
    // Doum (low conga) and tak (high bongo / muted conga).
    const struct { double t; int key; int vel; } drum[] = {
        {0, 64, 100}, {1, 62, 80}, {1.5, 62, 70}, {2, 64, 100}, {3, 62, 85},
        {4, 64, 100}, {5, 62, 80}, {5.5, 62, 70}, {6, 64, 100}, {7, 62, 85},
        {8, 64, 100}, {9, 62, 80}, {10, 64, 110}};
    for (const auto& d : drum) j.notes.push_back({d.t * beat, 0.2, 9, d.key, d.vel});
    j.controls.push_back({0, 0, 10, 54});
    j.controls.push_back({0, 1, 10, 54});
    j.controls.push_back({0, 2, 10, 80});
    jobs.push_back(std::move(j));
  }
  return jobs;
}

std::vector<RenderJob> bank_jobs() {
  std::vector<RenderJob> jobs;
  for (const auto& in : bank_instruments())
    for (int k = 0; k < 25; ++k) jobs.push_back(key_job(in, k));
  for (auto& j : jingle_jobs()) jobs.push_back(std::move(j));
  return jobs;
}

}  // namespace mk
