#include "midi/pitch_bend.h"

#include <algorithm>
#include <cmath>

#include "platform/midi.h"

namespace mk {

double ratio_cents(double ratio) {
  if (!(ratio > 0) || !std::isfinite(ratio)) return 0;
  return 1200.0 * std::log2(ratio);
}

int bend_for(int natural, int note, double cents) {
  const double rest = cents - 100.0 * (note - natural);
  const double units = rest * midi::kBendCentre / (100.0 * kBendRangeSemitones);
  return std::clamp(static_cast<int>(std::lround(midi::kBendCentre + units)), 0, 16383);
}

NoteBend note_bend(int note, double ratio) {
  const double cents = ratio_cents(ratio);
  NoteBend nb;
  // Half a semitone down stays on the key's note: a quarter tone lowered
  // (0.9715318 is -50.00002 cents; the tolerance is a hundredth of a cent).
  constexpr double kTieTolerance = 1e-4;
  const int shift = static_cast<int>(std::floor(cents / 100.0 + 0.5 + kTieTolerance));
  nb.note = std::clamp(note + shift, 0, 127);
  nb.bend = bend_for(note, nb.note, cents);
  return nb;
}

}  // namespace mk
