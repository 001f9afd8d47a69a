// The training view's falling notes. On the training screen the player does
// not sound the notes but hands each one to the lane generator, which lets it
// fall as a bar down its key's lane; the note sounds its key when it reaches
// the keyboard (automatic mode) or when the learner touches the key (by-hand
// mode, where an untouched note stops at the keyboard and pauses the song).
#pragma once

#include <array>
#include <vector>

#include "core/app.h"
#include "core/layout.h"

namespace mk {

// object200sndtraining: one falling note.
class object200sndtraining : public AppObject {
 public:
  object200sndtraining(App& app, long serial);
  const char* kind() const override { return "object200sndtraining"; }
  void step() override;
  void draw() override;

  long serial() const { return serial_; }

  int kkk = -1;                // the note's key
  SoundId locsnd1 = kNoSound;  // main-voice sound
  SoundId locsnd2 = kNoSound;  // second-voice sound, when the dual voice was on
  double locpitch = 1;         // pitch ratio of both sounds
  double lentgh = 0;           // bar length upwards from y
  int full = 0;                // 1 once the key's release came in the song
  int tr = 0;                  // 0 falling, 1 hit this frame, 2 sounding
  double yend = layout::training::kNoteLineY;  // the bar's top must pass it to end
  int pass = 1;                // 1: sounds on reaching the keyboard
  double x = 0, y = layout::training::kNoteStartY;

 private:
  void start_sound();
  void end_sound();
  void wait_at_keyboard();
  long serial_;
};

// object199main_gen: the lane generator of the training screen. Keeps each
// key's lane, the latest note of each key (so that the key's release can
// reach it) and whether the by-hand wait paused the rhythm.
class object199main_gen : public AppObject {
 public:
  using AppObject::AppObject;
  const char* kind() const override { return "object199main_gen"; }

  // Creates key k's note at the top of its lane.
  object200sndtraining* make_note(int k);
  // The latest note of key k while it still exists.
  object200sndtraining* last_note(int k) const;

  double y_ = layout::training::kLaneTop;
  std::array<double, kKeys> arrgen = layout::training::kLaneX;
  std::array<long, kKeys> last_obj{};  // serials; 0 none
  bool rhythm_paused = false;
  long long hit_frame = -1;  // the frame of the last by-hand hit

 private:
  long next_serial_ = 1;
};

// The player reached a press of key k: a training note for it.
void training_hand_note(App& app, int key);
// The player reached the release of key k: its training note is complete.
void training_complete_note(App& app, int key);

// The training notes on the screen, oldest first.
std::vector<object200sndtraining*> training_notes(App& app);
// Removes every training note.
void training_clear_notes(App& app);
// The waiting note lowest on the screen (pass 0, greatest y, the older of
// two at the same height), or nullptr.
object200sndtraining* lowest_waiting_note(App& app);

// The by-hand wait: holds the song (and its rhythm) while a note waits at
// the keyboard, and goes on when the learner hits it.
void training_pause_song(App& app);
void training_resume_song(App& app);

}  // namespace mk
