// Pitch of a steady stretch of a rendered note, by two independent methods
// that a musician would trust: the period of the waveform (YIN) and a fit of
// its partials 1 to 8. For an exactly harmonic sound both give its
// fundamental; for a stretched one (a piano) both give the pitch heard from
// its low partials together, each weighted by its power, not the first
// partial alone.
#pragma once

#include <cstddef>

namespace mk {

constexpr int kFitPartials = 8;

// YIN: the cumulative-mean-normalised difference function of x[0..n)
// low-passed above partial 8 of `near_hz` (the partials the fit counts),
// searched for periods from 1/2.2 to 2.2 of the period of `near_hz` (so an
// octave slip shows); the first dip below 0.15 (else the deepest) is refined
// on the normalised autocorrelation at a lag of whole periods near 10 ms.
// 0 when x is too short for it.
double period_pitch_hz(const float* x, size_t n, int rate, double near_hz);

// The frequency f whose multiples best fit partials 1 to 8 (least squares,
// each partial weighted by its power); partial k is the power-weighted
// centre of the spectrum within a quarter of f of k f, so vibrato sidebands
// and the voices of a chorus count to their centre, and a body resonance
// between the partials does not. Starts from `near_hz` and refits until f
// settles. `partial_power` (optional, kFitPartials values) gets the power
// of each partial's band. 0 when x is shorter than four periods.
double partial_fit_hz(const float* x, size_t n, int rate, double near_hz,
                      double* partial_power = nullptr);

// The equal-tempered frequency of a MIDI note (A4 = 69 = 440 Hz).
double midi_hz(double note);

// Cents from `ref_hz` up to `hz`.
double cents(double hz, double ref_hz);

}  // namespace mk
