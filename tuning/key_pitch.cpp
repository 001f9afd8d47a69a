#include "tuning/key_pitch.h"

#include <cmath>

#include "tuning/tuning.h"
#include "tuning/tuning_systems.h"

namespace mk {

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

void tune_key_sound(App& app, int k) {
  const SoundId s = app.InstroName[static_cast<size_t>(k)];
  app.sound().set_pitch(s, key_pitch(app, k));
  if (s != kNoSound && s == app.snd_) app.pitch_ = key_pitch(app, k);
}

void latest_note_follows_tuning(App& app) {
  if (app.snd_ == kNoSound) return;
  for (int k = 0; k < kKeys; ++k)
    if (app.InstroName[static_cast<size_t>(k)] == app.snd_) app.pitch_ = key_pitch(app, k);
}

void apply_intonation(App& app) {
  for (int k = 0; k < kKeys; ++k) tune_key_sound(app, k);
}

void intonation_follow_maqam(App& app, std::string_view family, const ClassSpelling& spelling) {
  app.intonation.family = std::string(family);
  app.intonation.spelling = spelling;
  if (!app.intonation.builtin) return;
  if (const TuningSystem* s = find_system(app.intonation.system))
    for (int c = 0; c < kPitchClasses; ++c)
      app.intonation.lowered[static_cast<size_t>(c)] =
          spelled_lowering(*s, c, spelling[static_cast<size_t>(c)], family);
}

}  // namespace mk
