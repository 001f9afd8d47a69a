// What to render: one named sound as a short MIDI score for the General MIDI
// synthesizer (or the plucked-string model), and how to shape the result.
// The instrument bank, the jingles and the rhythm loops are all tables of
// these; the bank builder renders each into NAME.wav.
#pragma once

#include <string>
#include <vector>

namespace mk {

struct ScoreNote {
  double time = 0;       // seconds from the start
  double length = 0;     // seconds held
  int channel = 0;       // 0..15; channel 9 is the GM drum kit
  int key = 60;          // MIDI note
  int velocity = 100;
};

struct ScoreControl {
  double time = 0;
  int channel = 0;
  int controller = 7;    // MIDI controller number; -1 pitch bend (value 0..16383)
  int value = 0;
};

// A peaking equaliser band.
struct PeakingBand {
  double hz = 1000;
  double gain_db = 0;
  double q = 1;
};

enum class Synth {
  kGeneralMidi,    // FluidSynth with the GM soundfont
  kPluckedString,  // the plucked-string model (oud, qanoon, bazaq)
  kBowedString,    // the bowed-string model (rababa)
};

enum class Shape {
  kRingOut,   // one shot: trimmed where it has died away, ends in silence
  kSustain,   // attack, a seamless loop region, and a short release tail
  kLoop,      // the whole file loops (rhythm loops): rendered twice over,
              // the second pass kept, so tails wrap round seamlessly
  kAsIs,      // one shot of the given length, faded at the end (jingles)
};

struct RenderJob {
  std::string name;          // sound name and file name (without ".wav")
  std::string group;         // level-matching group (an instrument's set)
  Synth synth = Synth::kGeneralMidi;
  Shape shape = Shape::kRingOut;
  int channels = 1;          // 1 mono, 2 stereo
  bool reverb = false;
  std::vector<int> programs = std::vector<int>(16, -1);  // GM program per channel
  int bank = 0;              // soundfont bank of the melodic channels
  std::string soundfont;     // the soundfont file; "": the default GM one
  std::vector<ScoreNote> notes;
  std::vector<ScoreControl> controls;
  double length = 3;         // seconds rendered (one pass for kLoop)
  int tune_note = -1;        // MIDI note the result must sound; -1: as rendered
  bool flatten = true;       // kSustain: level the loop's slow envelope
  double pattern = 0;        // kSustain: seconds of a repeating pattern
                             // (tremolo); the loop spans whole patterns
  double loudness_db = -23;  // target K-weighted level of the group
  // Equaliser shaping the synthesizer's timbre into the instrument's own;
  // empty for none.
  std::vector<PeakingBand> voicing;
};

}  // namespace mk
