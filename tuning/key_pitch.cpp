#include "tuning/key_pitch.h"

namespace mk {

double key_pitch(const AppState& s, int k) { return s.keytone[static_cast<size_t>(k)]; }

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

}  // namespace mk
