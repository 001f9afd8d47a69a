/*
 * A touch inside the circle brings the keys to rest first, then ends the rhythm's sound and its
 * left-running state; the sprite is drawn on that same circle.
 */
#include "performance/stop_play.h"

#include "core/keyboard.h"
#include "performance/control_sprite.h"
#include "performance/player.h"
#include "rhythm/rhythm_playback.h"

namespace mk {

void stop_play(App& app) {
  stop_key(app);
  stop_rhythm_sound(app);
  clear_left_running(app);
}

void StopPlay::create() { sprite_ = app.draw().sprite("btn_stop"); }

void StopPlay::touch_pressed(int, const TouchPoint& p) {
  if (in_circle(p, circle_)) stop_play(app);
}

void StopPlay::draw() { draw_centred(app.draw(), sprite_, circle_); }

}  // namespace mk
