#include "core/held_keys.h"

#include <algorithm>

#include "core/app.h"
#include "core/keyboard.h"
#include "notation/training_check.h"

namespace mk {

namespace {

bool valid(int k) { return k >= 0 && k < kKeys; }
size_t index(KeySource s) { return static_cast<size_t>(s); }

}  // namespace

double held_velocity(const App& app, int k) {
  if (!valid(k)) return 0;
  double v = 0;
  for (const KeyReals& source : app.held.velocity) v = std::max(v, source[static_cast<size_t>(k)]);
  return v;
}

void hold_key(App& app, KeySource source, int k, double velocity, bool restrike) {
  if (!valid(k)) return;
  velocity = std::clamp(velocity, 0.0, 1.0);
  if (velocity <= 0) {
    release_key(app, source, k);
    return;
  }
  app.held.velocity[index(source)][static_cast<size_t>(k)] = velocity;
  const double now = app.now();
  if (app.OldKey[k] == 1) {
    if (!restrike) return;
    user_note_off(app, k, now);
    user_note_on(app, k, velocity, now);
    return;
  }
  // As the step would do for a new finger: the training check decides, then
  // a key marked held starts its note now; the step finds it on.
  check_kkknotat3(app, k);
  if (app.KeySub[k] == 1) user_note_on(app, k, velocity, now);
}

void release_key(App& app, KeySource source, int k) {
  if (!valid(k)) return;
  app.held.velocity[index(source)][static_cast<size_t>(k)] = 0;
}

void release_all_keys(App& app, KeySource source) { app.held.velocity[index(source)].fill(0); }

bool mark_held_keys(App& app) {
  bool any = false;
  for (int k = 0; k < kKeys; ++k) {
    if (held_velocity(app, k) <= 0) continue;
    any = true;
    check_kkknotat3(app, k);
  }
  return any;
}

}  // namespace mk
