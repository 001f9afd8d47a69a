/*
 * Keeps the current rhythm's sound, volume, speed and recording offset together in fields of App.
 * ekaaa holds the rhythm number, and the sound is looked up from it at each use; with no rhythm,
 * the volume and speed functions still store their values for the next start. start_rhythm puts
 * the offset in stekaaa, eqaafix keeps a copy, arm_rhythm brings it back for a playback, and
 * rhythm_at_offset uses it up.
 */
#include "rhythm/rhythm_playback.h"

#include <algorithm>
#include <cmath>

#include "rhythm/rhythm_catalogue.h"

namespace mk {

namespace {
constexpr double kVolumeMax = 100, kVolumeMin = 0;
constexpr double kSpeedMax = 1.2, kSpeedMin = 0.8, kSpeedStep = 0.01;
// Hundredths do not add up exactly in binary: a step that has reached its
// bound up to rounding counts as there, so twenty steps from 1 end at 1.2.
constexpr double kSlack = 1e-9;
}  // namespace

void start_rhythm_sound(App& app) {
  const SoundId r = rhythm_sound(app, app.ekaaa);
  if (r == kNoSound) return;
  Sound& snd = app.sound();
  // Its first sample plays at the rhythm's volume and speed.
  snd.set_gain(r, app.E_vol / 100, 0);
  snd.set_pitch(r, app.ES_vol);
  // Kept so that the training view can pause and resume this loop.
  app.ssound_ = snd.play(r, true);
}

void stop_rhythm_sound(App& app) {
  const SoundId r = rhythm_sound(app, app.ekaaa);
  if (r != kNoSound) app.sound().stop(r);
}

bool start_rhythm(App& app, int s, bool quick_slot) {
  if (s < 0 || s >= kRhythms) return false;
  app.ekaaa = kFirstRhythmNumber + s;
  // Must come before the new loop starts, or it would silence that too; ekaaa is already set
  // because start_rhythm_sound reads it.
  app.sound().stop_all();
  start_rhythm_sound(app);
  // With stekaaa0 at 1000 and now at 3500, the offset is 2500 ms.
  app.stekaaa = app.now() - app.stekaaa0;
  if (quick_slot) app.eqaafix = app.stekaaa;
  return true;
}

void stop_rhythm(App& app) { stop_rhythm_sound(app); }

void rhythm_volume_step(App& app, int direction) {
  if (direction > 0 && app.E_vol < kVolumeMax) app.E_vol += 1;
  if (direction < 0 && app.E_vol > kVolumeMin) app.E_vol -= 1;
  const SoundId r = rhythm_sound(app, app.ekaaa);
  if (r != kNoSound) app.sound().set_gain(r, app.E_vol / 100, 0);
}

void rhythm_speed_step(App& app, int direction) {
  if (direction > 0 && app.ES_vol < kSpeedMax - kSlack) app.ES_vol += kSpeedStep;
  if (direction < 0 && app.ES_vol > kSpeedMin + kSlack) app.ES_vol -= kSpeedStep;
  const SoundId r = rhythm_sound(app, app.ekaaa);
  if (r != kNoSound) app.sound().set_pitch(r, app.ES_vol);
}

void set_rhythm_volume(App& app, double volume) {
  app.E_vol = std::clamp(volume, kVolumeMin, kVolumeMax);
  const SoundId r = rhythm_sound(app, app.ekaaa);
  if (r != kNoSound) app.sound().set_gain(r, app.E_vol / 100, 0);
}

void set_rhythm_speed(App& app, double speed) {
  app.ES_vol = std::clamp(speed, kSpeedMin, kSpeedMax);
  const SoundId r = rhythm_sound(app, app.ekaaa);
  if (r != kNoSound) app.sound().set_pitch(r, app.ES_vol);
}

bool rhythm_at_offset(App& app, double elapsed_ms, bool full_speed_only) {
  if (!(app.stekaaa > 0) || elapsed_ms < app.stekaaa) return false;
  if (full_speed_only && app.spedmusic != 100) return false;
  // Cleared first, so that later calls in the same playback do not start the rhythm again.
  app.stekaaa = 0;
  start_rhythm_sound(app);
  return true;
}

void arm_rhythm(App& app) { app.stekaaa = app.eqaafix; }

void take_pending_offset(App& app) {
  if (app.stekaaa > 0) app.eqaafix = app.stekaaa;
}

void drop_rhythm(App& app) {
  app.ekaaa = -1;
  app.stekaaa = 0;
  app.eqaafix = 0;
  app.stekaaa0 = app.now();
}

bool clear_left_running(App& app) {
  if (app.ekaaaSTOP != 1) return false;
  app.ekaaaSTOP = 0;
  app.sound().stop_all();
  return true;
}

// Rounding takes up the binary error of the 0.01 steps: 0.87 gives -13 and so 87, where cutting
// off the fraction could show 88.
long rhythm_speed_percent(double es_vol) { return 100 + std::lround((es_vol - 1) * 100); }

}  // namespace mk
