// The notation screen's player: plays the grid with the main voice only and
// writes every press on the staff. In automatic mode (notat1 2) the notes
// sound; in by-hand mode (notat1 3) they are only written and queued for the
// learner's keys.
#pragma once

#include "core/app.h"

namespace mk {

// Whether the notation screen is in automatic mode.
inline bool notat_automatic(const AppState& s) { return s.notat1 <= 2; }

// Starts key k's main-voice sound as the notation screen does: stop, gain
// S_vol at once, start (looping for a sustained instrument).
void notat_note_on(App& app, int k);
// Fades key k's main voice over sadaa when the instrument is sustained.
void notat_note_off(App& app, int k);

// One frame of the player (while playing is 1).
void play_notat_step(App& app);
// What a press on the play control does: rewinds and starts a playback with
// an empty staff, or stops the one under way.
void play_notat_touch(App& app);

// play_notat: the play control and the player. On creation it brings the
// performance to rest, stops the rhythm and takes the pending rhythm offset
// as the performance's.
class play_notat : public AppObject {
 public:
  explicit play_notat(App& app);
  const char* kind() const override { return "play_notat"; }
  void create() override;
  void pressed_on(int, const TouchPoint&) override { play_notat_touch(app); }
  void step() override { play_notat_step(app); }
  void draw() override;

 private:
  PictureId sprite_ = kNoPicture;
};

}  // namespace mk
