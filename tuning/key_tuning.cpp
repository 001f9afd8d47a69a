/*
 * Hands the pitches computed by key_pitch to the main-voice sounds, and takes a maqam's family and
 * spelling into the intonation; that last step sets no sound, so the keys must be tuned afterwards
 * for it to be heard.
 */
#include "tuning/key_tuning.h"

#include "core/key_pitch.h"
#include "tuning/tuning_systems.h"

namespace mk {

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
  // Family and spelling are stored even when the lowered cents come from a Scala file and stay
  // untouched, because intonation_of passes them to the next built-in system chosen.
  if (!app.intonation.builtin) return;
  if (const TuningSystem* s = find_system(app.intonation.system))
    for (int c = 0; c < kPitchClasses; ++c)
      app.intonation.lowered[static_cast<size_t>(c)] =
          spelled_lowering(*s, c, spelling[static_cast<size_t>(c)], family);
}

}  // namespace mk
