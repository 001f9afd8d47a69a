#include "core/key_pitch.h"

#include <cmath>

namespace mk {

namespace {

// Key index of each chromatic flag number 1..25 (index 0 unused).
constexpr int kKeyOfFlag[kKeys + 1] = {-1, 0,  15, 1,  16, 2,  3,  17, 4,  18, 5,  19, 6, 7,
                                       20, 8,  21, 9,  10, 22, 11, 23, 12, 24, 13, 14};

}  // namespace

int key_of_flag(int flag) { return (flag >= 1 && flag <= kKeys) ? kKeyOfFlag[flag] : -1; }

int flag_of_key(int key) {
  for (int n = 1; n <= kKeys; ++n)
    if (kKeyOfFlag[n] == key) return n;
  return -1;
}

int class_of_key(int k) {
  const int flag = flag_of_key(k);
  return flag < 0 ? -1 : (flag - 1) % kPitchClasses;
}

double key_pitch(const AppState& s, int k) {
  if (k < 0 || k >= kKeys) return 1;
  const double tone = s.keytone[static_cast<size_t>(k)];
  // Any value other than 1 is the lowered form, as the song reader and the
  // presets take it. Where the intonation moves a key by exactly 0 cents
  // from the default, the pitch is `keytone` itself, bit for bit; elsewhere
  // it is the exact ratio of the key's cents (not the seven-decimal quarter
  // tone moved).
  const int c = class_of_key(k);
  const bool lowered = tone != 1;
  if (lowered && s.intonation.shift_cents(c, true) == 0) return tone;
  return std::exp2(s.intonation.key_cents(c, lowered) / 1200);
}

double key_cents(const AppState& s, int k) { return 1200 * std::log2(key_pitch(s, k)); }

double natural_pitch(const AppState& s, int k) {
  if (k < 0 || k >= kKeys) return 1;
  return std::exp2(s.intonation.key_cents(class_of_key(k), false) / 1200);
}

double note_pitch(const AppState& s, double base, double bend_offset) {
  return base * (1 + s.ooktafval) + s.vibval - 0.06 * bend_offset / 70;
}

}  // namespace mk
