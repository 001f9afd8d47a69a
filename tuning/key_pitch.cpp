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
  // The song reader and the presets make any value other than 1 the lowered
  // form; with the default intonation the shift is exactly 0 cents and the
  // factor exactly 1, so the pitch is `keytone` bit for bit.
  return tone * std::exp2(app.intonation.shift_cents(class_of_key(k), tone != 1) / 1200);
}

double natural_pitch(const App& app, int k) {
  if (k < 0 || k >= kKeys) return 1;
  return std::exp2(app.intonation.shift_cents(class_of_key(k), false) / 1200);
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
