// The output's gain structure, one for every output (the desktop device, the
// browser, the offline export): the sum of the voices times the master gain,
// then a true-peak limiter that holds the result at or under its ceiling.
//
// The numbers are chosen against the sound bank: its loudest single notes
// peak near -2 dBFS (qanoon, oud, bazaq), so a single note passes the limiter
// untouched and sounds within 1 dB of its sample; chords, the dual voice and
// the rhythm under them are held at the ceiling instead of clipping.
//
// The limiter (audio/limiter.h) looks ahead by `lookahead_ms`, so every
// output is that much later; it detects the peaks between samples by 4x
// oversampling, holds a gain reduction for `hold_ms` (longer than a period
// of the lowest key, so that a low note's cycles do not modulate it) and
// lets go over `release_ms`.
//
// Plain constants with no dependency, so that a backend in another language
// (the browser's AudioWorklet) reads the same numbers.
#pragma once

#include <cmath>

namespace mk {

struct MasterSettings {
  bool enabled = true;           // false: the voices' sum as it is (tests of the mixer)
  double gain_db = -1.0;         // master gain before the limiter
  double ceiling_dbtp = -1.0;    // no output above this true peak
  double lookahead_ms = 1.0;     // the limiter's delay, its attack
  double hold_ms = 40.0;         // C1 is 32.7 Hz: a period is 31 ms
  double release_ms = 150.0;     // time constant of the recovery
};

inline double db_to_gain(double db) { return std::pow(10.0, db / 20.0); }

}  // namespace mk
