// A bowed-string model for the rababa (the rebab, a spike fiddle with a
// skin top): the string's stick-slip (Helmholtz) motion as a band-limited
// sum of its partials, combed where the bow sits, with the noise of the bow
// hair, heard through the skin's nasal resonances and a thin, bass-less
// body. It lives as a player's note does: a vibrato that comes in after the
// attack, a bow that wanders along the string and presses harder and
// softer, so the spectrum moves; all of it repeats after one bow cycle, the
// loop the bank cuts from it. Deterministic: the same score renders the
// same samples.
#pragma once

#include <vector>

#include "soundbank/render_job.h"

namespace mk {

// Seconds after which every movement of a note at `hz` repeats: about 1.1
// s, a whole number of its periods. A job's `pattern` (if set) says it.
double bow_cycle(double hz);

// Renders `seconds` of the job's notes (each bowed for its length) into
// interleaved stereo (both channels alike), detuned by `detune_cents`.
bool render_bowed(const RenderJob& job, int rate, double seconds, double detune_cents,
                  std::vector<float>* stereo);

}  // namespace mk
