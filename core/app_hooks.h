// What the app's base tells the areas above it, which it may not include:
// the keyboard hands touched keys to the training view and presses and
// releases to the recorder; the player hands its notes to the training view;
// a picker carries a running playback on. The shell (App's constructor)
// wires each to its area, so every app has them.
#pragma once

namespace mk {

class App;

class AppHooks {
 public:
  virtual ~AppHooks() = default;

  // The keyboard. A finger is on key k in this frame: the training view may
  // decide on the touch, else the key is marked held.
  virtual void key_touched(App& app, int k) = 0;
  // The same for a key held from the computer keyboard or MIDI; `fresh` when
  // it went down in this frame.
  virtual void key_held(App& app, int k, bool fresh) = 0;
  // Whether the training view decides on touched keys now (a press then
  // starts no sound on arrival).
  virtual bool training_decides_keys(App& app) = 0;
  // While recording: key k's press or release at the clock time `now` goes
  // into the grid.
  virtual void record_press(App& app, int k, double now) = 0;
  virtual void record_release(App& app, int k, double now) = 0;
  // stop_key while recording: the recording ends.
  virtual void stop_recording(App& app) = 0;

  // The player in training: a press of key k falls as a note to play by
  // hand, a release completes the key's falling note.
  virtual void training_hand_note(App& app, int k) = 0;
  virtual void training_complete_note(App& app, int k) = 0;

  // One frame of the background player of a picker screen.
  virtual void carry_playback_on(App& app) = 0;
};

}  // namespace mk
