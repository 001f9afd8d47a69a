// The rhythm loops: one looped percussion pattern on the General MIDI drum
// kit for each of the 120 rhythms, named by the rhythm's sound resource name.
// Rhythms of one family share a base pattern; each rhythm varies it (ghost
// strokes, a riq, a fill in the last bar, its tempo), so no two sound alike.
#pragma once

#include <string>
#include <vector>

#include "tools/soundbank/render_job.h"

namespace mk {

// One bar of a pattern: a letter per step, '-' a rest. D doum, T tek,
// k ka (a soft tek), B bass drum, S snare, C clap, R riq jingle, X claves.
struct RhythmPattern {
  const char* family;
  const char* steps;
  double step_beats;  // length of a step in beats (0.5 eighths, 0.25 sixteenths)
  double bpm;
};

// The family pattern of catalogue index s (0..119).
const RhythmPattern& rhythm_pattern(int s);

// The loop of catalogue index s: a whole-file loop of whole bars, at least
// four seconds long.
RenderJob rhythm_job(int s);

// All 120 loops in catalogue order.
std::vector<RenderJob> rhythm_jobs();

// The bank rendered at first start: the instruments, the jingles and the
// rhythm loops.
std::vector<RenderJob> full_bank_jobs();

}  // namespace mk
