#include "notation/training_check.h"

#include "core/keyboard.h"
#include "notation/training_view.h"

namespace mk {

namespace {

// The by-hand check while notes are on the screen: only a fresh touch of the
// primary finger on the key of the lowest waiting note counts, once a frame.
void check_hit(App& app, int key, bool fresh) {
  object200sndtraining* low = lowest_waiting_note(app);
  if (low == nullptr || low->kkk != key || !fresh) return;
  auto* gen = app.rt.find<object199main_gen>();
  if (gen != nullptr) {
    if (gen->hit_frame == app.rt.frame()) return;
    gen->hit_frame = app.rt.frame();
  }
  low->pass = 1;
  low->yend = low->y;
  low->tr = 1;  // sounds in its own step
  training_resume_song(app);
}

}  // namespace

bool training_decides_keys(App& app) {
  return app.notat == 3 && !training_notes(app).empty();
}

void check_kkknotat3(App& app, int key, bool fresh) {
  if (key < 0 || key >= kKeys) return;
  if (training_decides_keys(app)) {
    check_hit(app, key, fresh);
    return;
  }
  app.KeySub[key] = 1;
}

void check_kkknotat3(App& app, int key) {
  const TouchPoint& primary = app.rt.touches()[0];
  check_kkknotat3(app, key, primary.pressed && key_at(primary.x, primary.y) == key);
}

}  // namespace mk
