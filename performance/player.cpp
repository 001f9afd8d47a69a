#include "performance/player.h"

#include <algorithm>

#include "core/keyboard.h"
#include "performance/control_sprite.h"
#include "performance/grid.h"
#include "rhythm/rhythm_catalogue.h"
#include "rhythm/rhythm_playback.h"

namespace mk {

double play_speed(const AppState& s) { return std::max(s.spedmusic, 1) / 100.0; }

namespace {

// Starts a playback from the beginning when none is going on and the grid
// has something to play; otherwise brings everything to rest.
void start_or_stop(App& app) {
  if (app.playing == 0 && app.pouse == 0 && grid_playable(app)) {
    app.playing = 1;
    app.keynum = 0;
    app.PKS = 1;
    app.starttime = app.now();
  } else {
    stop_key(app);
  }
}

// Fires each key's next event when it is due: a cell v is due when the
// elapsed time e passes v / speed. One event per key per frame, so a press
// and its release due together come one frame apart. `train` hands the
// notes to the training view instead of sounding them.
void fire_due_events(App& app, double e, double speed, bool train) {
  for (int k = 0; k < kKeys; ++k) {
    const int due = grid_due_event(app, k, e, speed);
    if (due == 0) continue;
    if (due > 0) {
      if (train) {
        app.hooks->training_hand_note(app, k);
      } else {
        note_on(app, k);
        app.KeySub[k] = 2;
        app.cir = k;
      }
      app.keynum += 1;
    } else if (train) {
      app.hooks->training_complete_note(app, k);
    } else {
      note_off(app, k, app.sadaa);
      app.KeySub[k] = 0;
    }
    app.SingleKeyCount[k] += 1;
  }
}

}  // namespace

void play_touch(App& app) {
  arm_rhythm(app);
  app.sound().stop_all();
  if (app.record == 1) stop_key(app);
  grid_rewind(app);
  app.record = 0;
  app.t = 0;
  start_or_stop(app);
}

void play_from_start(App& app) {
  arm_rhythm(app);
  app.sound().stop_all();
  grid_rewind(app);
  app.t = 0;
  start_or_stop(app);
}

void player_step(App& app) {
  if (app.playing != 1) return;
  const double e = app.now() - app.starttime;
  const double speed = play_speed(app);
  const bool train = app.notat != 0 && app.screen() != screens::main;
  fire_due_events(app, e, speed, train);
  if (app.music_time / speed < e / 1000) {
    stop_key(app);
    stop_rhythm_sound(app);
  }
  // Looked at even when the playback has just ended.
  rhythm_at_offset(app, e, true);
}

void background_player_step(App& app) {
  if (app.playing != 1) return;
  const double e = app.now() - app.starttime;
  fire_due_events(app, e, 1.0, false);
  if (app.music_time < e / 1000) {
    stop_key(app);
    app.sound().stop_all();
  }
  rhythm_at_offset(app, e, false);
}

void play::create() {
  sprite_ = app.draw().sprite("btn_play");
  take_pending_offset(app);
}

void play::touch_pressed(int, const TouchPoint& p) {
  if (in_circle(p, circle_)) play_touch(app);
}

void play::step() { player_step(app); }

void play::draw() {
  PictureStyle st;
  st.state = app.PKS;
  draw_centred(app.draw(), sprite_, circle_, st);
}

}  // namespace mk
