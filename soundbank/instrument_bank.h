// The instrument sound bank: for each of the 15 instruments, the sound
// prefix, the General MIDI program that renders it, the MIDI note of its
// lowest key (C1) and whether it is sustained; and the render table of all
// 375 key sounds plus the two jingles.
#pragma once

#include <string>
#include <vector>

#include "soundbank/render_job.h"

namespace mk {

struct BankInstrument {
  const char* prefix;   // sounds are prefix + key number: "Piano0".."Piano24"
  int program;          // GM program (0-based); the model voices ignore it
  int c1;               // MIDI note of key 0 (C1 on the keyboard)
  bool sustained;       // loops while held
  Synth synth;
  const char* soundfont = nullptr;  // GM voices: the source chosen for it
};

// The 15 instruments in catalogue order.
const std::vector<BankInstrument>& bank_instruments();

// Semitones of key k (0..24) above C1: white keys 0..14, black keys 15..24.
int key_semitone(int key);

// The MIDI note that key `key` of an instrument sounds.
int key_note(const BankInstrument& instrument, int key);

// Render jobs of every key sound (25 per instrument, in catalogue order),
// then "jingle_logo" and "jingle_intro".
std::vector<RenderJob> bank_jobs();

// The render job of one key sound.
RenderJob key_job(const BankInstrument& instrument, int key);

// The two jingles.
std::vector<RenderJob> jingle_jobs();

}  // namespace mk
