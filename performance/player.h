// The player: plays the performance grid back through the keyboard's voices
// at the recorded times stretched by the playback speed, and starts the
// performance's rhythm at its recorded offset.
#pragma once

#include "core/app.h"
#include "core/layout.h"

namespace mk {

// The playback speed factor, spedmusic / 100 (at least 0.01).
double play_speed(const AppState& s);

// What a touch on the play control does: closes an open recording, rewinds,
// and starts a playback when none is going on and the grid is playable;
// otherwise (a playback or a pause under way) stops it.
void play_touch(App& app);
// The play control's start-from-the-beginning event (the voice recorder
// raises it): like a touch, but an open recording is left alone.
void play_from_start(App& app);

// One frame of the player (the play control runs it while playing is 1):
// every key's due event, the end of the performance, the rhythm at its
// offset (at 100 % speed only). Costs one grid cell per key.
void player_step(App& app);
// One frame of the background player of the instrument and rhythm pickers:
// recorded times at 100 %, every press sounds, the rhythm at its offset at
// any speed; at the end it stops all sounds.
void background_player_step(App& app);

// play: the play control. Reacts to a new touch anywhere inside its circle;
// runs the player every frame; its icon shows PKS. Entering its screen takes
// the pending rhythm offset as the performance's (eqaafix = stekaaa).
class play : public AppObject {
 public:
  explicit play(App& app, Circle circle = layout::main_play) : AppObject(app), circle_(circle) {}
  const char* kind() const override { return "play"; }
  void create() override;
  void touch_pressed(int, const TouchPoint& p) override;
  void step() override;
  void draw() override;

 private:
  Circle circle_;
  PictureId sprite_ = kNoPicture;
};

// The background player as an object: a picker screen adds it to carry a
// running playback on (it draws nothing).
class play_background : public AppObject {
 public:
  using AppObject::AppObject;
  const char* kind() const override { return "play_background"; }
  void step() override { background_player_step(app); }
};

}  // namespace mk
