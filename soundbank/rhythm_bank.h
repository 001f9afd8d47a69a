// The rhythm loops: one looped percussion pattern on the General MIDI drum
// kit for each rhythm of the catalogue, named by the rhythm's sound resource
// name. The catalogue is the caller's (the app's rhythm catalogue): the bank
// gets each rhythm's label, which tells its family, and its resource name.
// Rhythms of one family share a base pattern; each rhythm varies it (ghost
// strokes, a riq, a fill in the last bar, its tempo), so no two sound alike.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "soundbank/render_job.h"

namespace mk {

// One bar of a pattern: a letter per step, '-' a rest. D doum, T tek,
// k ka (a soft tek), B bass drum, S snare, C clap, R riq jingle, X claves.
struct RhythmPattern {
  const char* family;
  const char* steps;
  double step_beats;  // length of a step in beats (0.5 eighths, 0.25 sixteenths)
  double bpm;
};

// The rhythms of the catalogue, in its order: each one's English label
// ("Maqsom", "Khaligy1"), which tells its family, and the resource name its
// sound is found by ("Maqsom", "Rumba_2").
using RhythmNames = std::vector<std::pair<std::string, std::string>>;

// The family pattern of a rhythm label.
const RhythmPattern& rhythm_pattern(const std::string& label);

// The loop of rhythm s of `catalogue` (a whole-file loop of whole bars, at
// least four seconds long); its variation within its family follows from
// the rhythms of that family before it.
RenderJob rhythm_job(const RhythmNames& catalogue, size_t s);

// Every loop of `catalogue`, in its order.
std::vector<RenderJob> rhythm_jobs(const RhythmNames& catalogue);

// The bank rendered at first start: the instruments, the jingles and the
// rhythm loops of `catalogue`.
std::vector<RenderJob> full_bank_jobs(const RhythmNames& catalogue);

}  // namespace mk
