// The keyboard: turns up to three touches into notes of the 25 keys, draws
// the keys in their states and the player's played-key marker.
#pragma once

#include "core/app.h"

namespace mk {

// Key geometry of the layout.
constexpr float kKeyTop = 393;          // top of every key picture
constexpr float kWhiteBandTop = 570;    // white keys sound for y > 570
constexpr float kBlackBandTop = 440;    // black keys sound for 440 < y <= 570
constexpr float kWhiteKeyWidth = 85;
constexpr float kBlackKeyWidth = 75;
constexpr float kBlackLeft[10] = {40, 145, 295, 390, 485, 635, 740, 890, 985, 1080};

// The key under a touch at (x, y), or -1 for none.
int key_at(float x, float y);
// Where a key's picture is drawn (top-left) and its marker centre.
float key_picture_x(int key);
float key_marker_x(int key);
float key_marker_y(int key);
inline bool is_black_key(int key) { return key >= 15; }

// Releases every key the player holds (sustained voices fade over 1000 ms).
void TurnOffGreenKey(App& app);
// Brings keyboard, recorder and player to rest.
void stop_key(App& app);

// Starts key k's note in the main voice and, when the dual voice is on, the
// second voice, as a touch or the player does, each at the key's tuning;
// `gain` (0..1) scales the instrument volume for this note (a held key's
// velocity).
void note_on(App& app, int k, double gain = 1);
// The note-off of a user's note on key k: its sustained voices fade over the
// release time, and while recording the release goes into the grid.
void release_user_note(App& app, int k);
// Releases every note the user holds (OldKey 1), as a lift would, and marks
// it off: a voice table is about to change, after which the old sounds
// would get no note-off. A finger still down starts the new sound.
void release_held_notes(App& app);
// Fades key k's sustained voices over `fade_ms`; voices of type 0 ring out.
void note_off(App& app, int k, double fade_ms);

// Keis_Control: the keyboard object of the main screen and of every screen
// with the same keyboard. Touches and held keys (computer keyboard, MIDI)
// play it alike.
class Keis_Control : public AppObject {
 public:
  using AppObject::AppObject;
  const char* kind() const override { return "Keis_Control"; }
  void create() override;
  void step() override;
  void draw() override;
  void destroy() override;

  // The latency fast path (App::play_on_arrival): starts key k's sounds at
  // once for a press that just arrived, when the next step will mark the key
  // held; that step then finds the key sounding and does the rest (the
  // note's bookkeeping, the grid, the release) in its frame as always.
  void press_now(int k, float velocity);

 protected:
  // Whether presses may start notes on arrival; a keyboard with other rules
  // for a press turns it off.
  bool plays_on_arrival_ = true;

 private:
  PictureId white_ = kNoPicture, black_ = kNoPicture;
  std::array<bool, kKeys> early_{};  // sounds started by press_now
};

}  // namespace mk
