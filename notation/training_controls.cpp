/*
 * Stops the song, sets its speed, picks the training mode and opens the main screen from touches
 * on the training screen. The controls do not call each other: they meet in the App, where they
 * write spedmusic and notat. Both speed buttons and both stop circles go through
 * training_stop_song, so all four stop the rhythm along with the song.
 */
#include "notation/training_controls.h"

#include "core/keyboard.h"
#include "notation/training_view.h"
#include "performance/control_sprite.h"
#include "performance/player.h"
#include "rhythm/rhythm_playback.h"

namespace mk {

namespace {
constexpr int kSpeedMax = 200, kSpeedMin = 5;
}  // namespace

void training_stop_song(App& app) {
  stop_key(app);
  stop_rhythm_sound(app);
  clear_left_running(app);
}

void spd_up_o::pressed_on(int, const TouchPoint&) { training_stop_song(app); }

void spd_up_o::held_on(int touch, const TouchPoint& p) {
  Button::held_on(touch, p);
  // The limit is tested before the step: 199 becomes 200 and stays there, and 100 to 200 takes 100
  // held frames.
  if (app.spedmusic < kSpeedMax) app.spedmusic += 1;
}

void spd_down_o::pressed_on(int, const TouchPoint&) { training_stop_song(app); }

void spd_down_o::held_on(int touch, const TouchPoint& p) {
  Button::held_on(touch, p);
  if (app.spedmusic > kSpeedMin) app.spedmusic -= 1;
}

training_mode_o::training_mode_o(App& app, int mode)
    : Button(app, mode == 2 ? "btn_auto" : "btn_manual",
             mode == 2 ? layout::training::kAuto : layout::training::kManual),
      mode_(mode) {}

void training_mode_o::pressed_on(int, const TouchPoint&) {
  // Set before the restart, because make_note fixes a note's pass from notat when it creates the
  // note.
  app.notat = mode_;
  app.rt.restart_screen();
}

void training_mode_o::draw() {
  state = app.notat == mode_ ? 1 : 0;
  Button::draw();
}

void training_StopPlay11::create() { sprite_ = app.draw().sprite("btn_stop"); }

void training_StopPlay11::touch_pressed(int, const TouchPoint& p) {
  if (!in_circle(p, layout::other_stop)) return;
  training_stop_song(app);
  training_clear_notes(app);
}

void training_StopPlay11::draw() { draw_centred(app.draw(), sprite_, layout::other_stop); }

void training_StopPlay1::touch_pressed(int, const TouchPoint& p) {
  if (in_circle(p, layout::main_stop)) training_stop_song(app);
}

void back_training::released_on(int, const TouchPoint&) { app.goto_screen(screens::main); }

void back_training::draw() {
  state = app.lang == 2 ? 1 : 0;
  Button::draw();
}

}  // namespace mk
