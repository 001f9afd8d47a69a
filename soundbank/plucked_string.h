// A plucked-string model for the oud, the qanoon and the bazaq: each note is a course
// of two or three slightly detuned strings (a waveguide loop with a damping
// filter and a fractional-delay allpass for exact tuning), excited by a
// plectrum burst and heard through a few body resonances. Deterministic: the
// same score renders the same samples.
#pragma once

#include <vector>

#include "soundbank/render_job.h"

namespace mk {

// The voice of the model, chosen by the job's first program number:
// kPluckedOud, kPluckedQanoon or kPluckedBuzuq.
constexpr int kPluckedOud = 0;
constexpr int kPluckedQanoon = 1;
constexpr int kPluckedBuzuq = 2;  // long-necked lute, metal strings

// Renders `seconds` of the job's notes into interleaved stereo (both
// channels alike), every note detuned by `detune_cents`.
bool render_plucked(const RenderJob& job, int rate, double seconds,
                    double detune_cents, std::vector<float>* stereo);

}  // namespace mk
