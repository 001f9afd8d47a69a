// Where the notes the app plays are told, besides its own sound (MIDI out).
// The keyboard calls it for every note it starts or releases, whoever plays
// it: a finger, a held key, the player.
#pragma once

namespace mk {

class App;

class NoteOut {
 public:
  virtual ~NoteOut() = default;
  // Key k's note started, its main-voice sound at `gain` (0..1).
  virtual void key_on(App& app, int k, double gain) = 0;
  // Key k's note was released (it may still ring out in the app).
  virtual void key_off(App& app, int k) = 0;
};

}  // namespace mk
