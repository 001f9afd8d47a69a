#include "tuning/key_pitch.h"

#include <cmath>

#include "tuning/tuning.h"
#include "tuning/tuning_systems.h"

namespace mk {

int class_of_key(int k) {
  const int flag = flag_of_key(k);
  return flag < 0 ? -1 : (flag - 1) % kPitchClasses;
}

double key_pitch(const App& app, int k) {
  if (k < 0 || k >= kKeys) return 1;
  const double tone = app.keytone[static_cast<size_t>(k)];
  // Any value other than 1 is the lowered form, as the song reader and the
  // presets take it. Where the intonation moves a key by exactly 0 cents
  // from the default, the pitch is `keytone` itself, bit for bit; elsewhere
  // it is the exact ratio of the key's cents (not the seven-decimal quarter
  // tone moved).
  const int c = class_of_key(k);
  const bool lowered = tone != 1;
  if (lowered && app.intonation.shift_cents(c, true) == 0) return tone;
  return std::exp2(app.intonation.key_cents(c, lowered) / 1200);
}

double natural_pitch(const App& app, int k) {
  if (k < 0 || k >= kKeys) return 1;
  return std::exp2(app.intonation.key_cents(class_of_key(k), false) / 1200);
}

double key_cents(const App& app, int k) { return 1200 * std::log2(key_pitch(app, k)); }

void apply_intonation(App& app) {
  for (int k = 0; k < kKeys; ++k) app.sound().set_pitch(app.InstroName[static_cast<size_t>(k)], key_pitch(app, k));
}

void intonation_follow_family(App& app, std::string_view family) {
  app.intonation.family = std::string(family);
  if (!app.intonation.builtin) return;
  if (const TuningSystem* s = find_system(app.intonation.system))
    app.intonation.lowered.fill(family_lowering(*s, family));
}

}  // namespace mk
