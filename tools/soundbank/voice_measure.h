// What makes a voice sound alive, measured the same way on the bank's own
// models and on the sampled instruments of the soundfonts beside them: how
// its pitch moves (spread, vibrato rate, depth and onset), how much bow or
// breath noise it carries (harmonic-to-noise ratio), how its spectrum moves
// (the centroid's spread over time), how deep the gaps in its partials are,
// and for a plucked note how bright it is (the slope of its partials) and
// how much noise its attack has.
#pragma once

#include <vector>

namespace mk {

struct VoiceMeasure {
  double pitch_sd_cents = 0;       // spread of the pitch over the steady part
  double vibrato_hz = 0;           // strongest pitch movement, 3 to 9 Hz; 0 for none
  double vibrato_cents = 0;        // its depth (peak deviation)
  double vibrato_onset_s = 0;      // when the movement reaches half its depth
  double hnr_db = 0;               // harmonic-to-noise ratio, steady part
  double attack_hnr_db = 0;        // the same with the attack in the window's middle
  double centroid_spread = 0;      // spread of the spectral centroid / its mean
  double deepest_gap_db = 0;       // partials 2..15: the deepest under its neighbours
  int deepest_gap_partial = 0;
  double slope_db_per_octave = 0;  // partials 1..8 over 50..250 ms, fitted
};

// Measures mono audio at `rate` (`seconds` of it as it plays, from the note's
// start) of a note whose pitch is near `hz`. `sustained`: the steady part is
// 0.5 s on; otherwise 0.1 to 0.6 s (a one-shot's sound).
VoiceMeasure measure_voice(const std::vector<float>& mono, int rate, double hz, bool sustained);

}  // namespace mk
