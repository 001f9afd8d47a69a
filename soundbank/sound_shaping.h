// Turning a raw render into a finished sound: trimming, seamless sustain
// loops, ring-out endings, loudness.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/sample.h"
#include "soundbank/render_job.h"

namespace mk {

// Mean of the channels of interleaved audio.
std::vector<float> mono_mix(const std::vector<float>& interleaved, int channels);

// First frame louder than -60 dB of the peak; 0 for silence.
int64_t onset_frame(const std::vector<float>& mono);

// Mono audio through the K-weighting filter of ITU-R BS.1770.
std::vector<double> k_weighted(const float* x, size_t n, int rate = 48000);

// K-weighted (ITU-R BS.1770) mean-square level of mono audio in dB,
// -200 for silence.
double k_weighted_db(const float* x, size_t n, int rate = 48000);

// Removes DC and rumble: a second-order Butterworth high-pass at `hz`, run
// over each channel of interleaved audio.
void high_pass(std::vector<float>* interleaved, int channels, int rate, double hz = 20);

// Peaking equaliser bands (RBJ form), one after another, over each channel.
void equalise(std::vector<float>* interleaved, int channels, int rate,
              const std::vector<PeakingBand>& bands);

// One shot: drops the silence before the onset, ends where the sound has
// died `floor_db` under its peak (or at max_seconds) with a short fade to
// zero.
Sample ring_out(const std::vector<float>& interleaved, int channels, int rate,
                double max_seconds, double floor_db = -60);

// Ends a one-shot earlier where it has died `floor_db` under its peak, with
// the short fade; leaves it as it is when it never has.
void end_ring_out(Sample* s, int rate, double floor_db);

// One shot of its full length, faded over the last `fade_seconds`.
Sample as_is(const std::vector<float>& interleaved, int channels, int rate,
             double fade_seconds);

// Sustained mono sound: the attack, then a loop region of whole periods of
// `f0` (or of whole `pattern` lengths, in frames (not necessarily whole), when pattern > 0) about a
// second long whose end is crossfaded into the stretch before its start, so
// that the jump back is seamless; the slow envelope over the loop is levelled
// when `flatten`. A short release tail after the loop end serves one-shot
// playing. False when the render is too short.
bool make_sustain(const std::vector<float>& mono, int rate, double f0,
                  double pattern, bool flatten, Sample* out);

// Whole-file loop from a render of two passes: the second pass is kept.
Sample whole_loop(const std::vector<float>& interleaved, int channels,
                  int64_t pass_frames);

// Scales every value by `gain`.
void scale(Sample* s, double gain);

// Peak absolute value.
float peak(const Sample& s);

}  // namespace mk
