// Pitch measurement of rendered notes.
#pragma once

#include <cstddef>

namespace mk {

// The pitch of the partial near `near_hz` in x[0..n): the centre of the
// spectral energy (Hann window over all of x) within +-`band_cents` of the
// energy's own centre, found from `near_hz` on. For a steady tone that is its
// frequency, for a tone with vibrato its middle, for a chorus of slightly
// detuned voices their centre. 0 when x is shorter than four periods.
double measure_partial(const float* x, size_t n, int rate, double near_hz,
                       double band_cents = 60);

// Energy of the Hann-windowed x within +-band_cents of hz, in dB.
double band_level_db(const float* x, size_t n, int rate, double hz,
                     double band_cents = 60);

// The equal-tempered frequency of a MIDI note (A4 = 69 = 440 Hz).
double midi_hz(double note);

// Cents from `ref_hz` up to `hz`.
double cents(double hz, double ref_hz);

}  // namespace mk
