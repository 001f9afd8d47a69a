// A bowed-string model for the rababa (the rebab, a spike fiddle with a
// skin top): the string's stick-slip (Helmholtz) motion as a band-limited
// sum of its partials, notched where the bow sits, with a little bow noise,
// heard through the skin's nasal resonances and a thin, bass-less body.
// Deterministic: the same score renders the same samples.
#pragma once

#include <vector>

#include "soundbank/render_job.h"

namespace mk {

// Renders `seconds` of the job's notes (each bowed for its length) into
// interleaved stereo (both channels alike), detuned by `detune_cents`.
bool render_bowed(const RenderJob& job, int rate, double seconds, double detune_cents,
                  std::vector<float>* stereo);

}  // namespace mk
