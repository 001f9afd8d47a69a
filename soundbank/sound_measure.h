// Measurements of a finished sound: its pitch by both methods, loudness,
// loop seam, DC offset, harmonic profile and attack envelope. The tuning
// and levelling steps, the bank report and the tests all measure with these.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

#include "audio/sample.h"
#include "soundbank/pitch_estimate.h"

namespace mk {

// The stretch of a sound its pitch and timbre are measured over, mono: a
// looped sound's loop twice over, as it plays; a one-shot's half
// second from 0.1 s after its start.
std::vector<float> steady_stretch(const Sample& s, int rate);

// Cents from MIDI note `note` by each method; NAN when one cannot measure.
struct PitchError {
  double period = 0;
  double partials = 0;
  // What the sound is tuned by: the middle of the two.
  double heard() const { return (period + partials) / 2; }
};
PitchError pitch_error(const Sample& s, int rate, int note);

// K-weighted (ITU-R BS.1770) level in dB of the sound's attack (up to its
// loudest moment within the first half second) and the second after it.
double sound_loudness_db(const Sample& s, int rate = 48000);

// The sound as it plays while held for `seconds`, mono: a looped sound goes
// round its loop, a one-shot plays once (and is silent after its end).
std::vector<float> as_played(const Sample& s, double seconds, int rate = 48000);

// Loudness of the first `seconds` of the sound as it plays while held: its
// K-weighted (ITU-R BS.1770) power integrated over them, in dB as
// sound_loudness_db; -200 for silence. Not gated: over one note, BS.1770's 400 ms blocks would count
// the attack's first 300 ms less than the rest, and its gate would drop
// the end of a note that has died away.
double integrated_loudness_db(const Sample& s, double seconds = 1.5, int rate = 48000);

// Where a one-shot has decayed to `at_seconds` after its start: the
// K-weighted level of the 200 ms around then, in dB under the sound's
// loudness (sound_loudness_db); -200 where that reaches past either end.
double decay_db(const Sample& s, double at_seconds, int rate = 48000);
// The same every `step` seconds from the start to the end.
std::vector<double> decay_curve_db(const Sample& s, double step, int rate = 48000);

// Loop seam in dB under the loop's level: what is played just before the
// jump back against what leads into the loop's start in the file. -200 for
// a sound without a loop region.
double loop_seam_db(const Sample& s);

// DC offset in dB of full scale: the larger of the whole file's mean and,
// for a looped sound, the loop's mean. -200 for none at all.
double dc_offset_dbfs(const Sample& s);

// Partials 1 to 8 of the steady stretch in dB of their sum.
std::array<double, kFitPartials> harmonic_profile_db(const Sample& s, int rate, int note);

// The level in dB under the sound's peak at 10, 25, 50, 100, 200, 400, 800
// and 1500 ms after its start (floored at -60), as it plays while held: a
// looped sound goes round its loop.
constexpr int kEnvelopePoints = 8;
std::array<double, kEnvelopePoints> attack_envelope_db(const Sample& s, int rate);

// Root-mean-square difference of two profiles or envelopes, in dB.
template <size_t N>
double profile_distance_db(const std::array<double, N>& a, const std::array<double, N>& b) {
  double sum = 0;
  for (size_t i = 0; i < N; ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
  return std::sqrt(sum / N);
}

}  // namespace mk
