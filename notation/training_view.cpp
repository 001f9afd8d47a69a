/*
 * Turns the player's notes into bars that fall to the keyboard and sound there. The player hands
 * over a key, the generator creates a note for it, and a later call marks that note complete,
 * which fixes its length. Each note then runs on its own: tr is 0 while falling, 1 once its key
 * was hit by hand, and 2 while sounding. In by-hand mode an untouched note pauses the song at the
 * keyboard, and a hit resumes it.
 */
#include "notation/training_view.h"

#include <algorithm>

#include "core/key_pitch.h"
#include "core/note_out.h"
#include "rhythm/rhythm_catalogue.h"

namespace mk {

namespace lt = layout::training;

namespace {
constexpr double kMaxLength = 200;
constexpr double kShortLength = 20, kShortBar = 18;
constexpr Color kFalling{240, 200, 40, 255};
constexpr Color kSounding{220, 40, 40, 255};

object199main_gen* generator(App& app) { return app.rt.find<object199main_gen>(); }
}  // namespace

// ---- object200sndtraining ----

object200sndtraining::object200sndtraining(App& app, long serial) : AppObject(app), serial_(serial) {
  depth = 10;  // over the keyboard, under the status display
}

void object200sndtraining::start_sound() {
  Sound& snd = app.sound();
  if (locsnd1 != kNoSound) {
    snd.stop(locsnd1);
    // An earlier note on the same sound may have faded its gain to 0 in end_sound, so full volume
    // is restored before playing.
    snd.set_gain(locsnd1, app.S_vol, 0);
    snd.play(locsnd1, app.ToneRepeat == 1);
    snd.set_pitch(locsnd1, locpitch);
  }
  if (locsnd2 != kNoSound) {
    snd.stop(locsnd2);
    snd.set_gain(locsnd2, app.S_vol, 0);
    snd.play(locsnd2, app.ToneRepeat_ == 1);
    snd.set_pitch(locsnd2, locpitch);
  }
  if (app.note_out && locsnd1 != kNoSound) app.note_out->key_on(app, kkk, app.S_vol);
}

void object200sndtraining::end_sound() {
  Sound& snd = app.sound();
  // Uses the same locsnd1 test as start_sound, so a note that sent no key_on sends no key_off.
  if (app.note_out && locsnd1 != kNoSound) app.note_out->key_off(app, kkk);
  if (locsnd1 != kNoSound && app.ToneType == 1) {
    snd.set_gain(locsnd1, app.S_vol, 0);
    snd.set_gain(locsnd1, 0, app.sadaa);
  }
  if (locsnd2 != kNoSound && app.ToneType_ == 1) {
    snd.set_gain(locsnd2, app.S_vol, 0);
    snd.set_gain(locsnd2, 0, app.sadaa);
  }
}

// An untouched note in the by-hand mode stops on the keyboard's line and
// holds the song until its key is touched. A playback already at rest (ended
// or stopped with the play control) is left at rest: the note just waits.
void object200sndtraining::wait_at_keyboard() {
  // When playback is at rest with pouse at 0, step keeps moving the note, so it has to be put back
  // on the line each time.
  y = lt::kNoteLineY;
  training_pause_song(app);
}

void object200sndtraining::step() {
  // Until the note is complete, its upper end stays at the start line while y falls, up to a
  // length of 200. Completed at 35 it keeps 35; completed at 12 it is drawn as 18.
  if (full == 0) {
    lentgh = std::min(y - lt::kNoteStartY, kMaxLength);
  } else if (lentgh < kShortLength) {
    lentgh = kShortBar;
  }
  // At least 1 %: a note always reaches the keyboard.
  if (app.pouse == 0 || tr > 0) y += std::max(app.spedmusic, 1) / 50.0;

  if (tr == 2) {
    // y grows downwards, so the note ends when its upper end passes yend. Hit at y 500 with length
    // 100 and speed 100, it moves 2 a frame and ends on the 51st.
    if (y - lentgh > yend) {
      if (kkk >= 0 && kkk < kKeys) app.KeySub[kkk] = 0;
      end_sound();
      runtime().remove_object(*this);
    }
  } else if (y > lt::kNoteLineY || tr == 1) {
    // A hit sets pass and tr together, so a note touched above the line sounds at once instead of
    // falling further.
    if (pass == 1) {
      tr = 2;
      if (kkk >= 0 && kkk < kKeys) app.KeySub[kkk] = 2;
      start_sound();
    } else {
      wait_at_keyboard();
    }
  }
}

void object200sndtraining::draw() {
  const Rect bar{x - lt::kNoteLeft, y - lentgh, lt::kNoteWidth, lentgh};
  app.draw().fill_rect(bar, tr == 0 ? kFalling : kSounding);
}

// ---- object199main_gen ----

object200sndtraining* object199main_gen::make_note(int k) {
  if (k < 0 || k >= kKeys) return nullptr;
  auto& n = runtime().create<object200sndtraining>(app, next_serial_++);
  n.x = arrgen[static_cast<size_t>(k)];
  n.y = y_ + 15;
  n.kkk = k;
  n.locsnd1 = app.InstroName[static_cast<size_t>(k)];
  n.locsnd2 = app.nagmteen.empty() ? kNoSound : app.InstroName_[static_cast<size_t>(k)];
  n.locpitch = key_pitch(app, k);
  // Fixed when the note is made: 0 waits for a touch, 1 sounds by itself at the keyboard.
  n.pass = app.notat == 3 ? 0 : 1;
  // Keeps the serial, not a pointer, because the note may be gone before the player completes it;
  // last_note then returns nullptr.
  last_obj[static_cast<size_t>(k)] = n.serial();
  return &n;
}

object200sndtraining* object199main_gen::last_note(int k) const {
  if (k < 0 || k >= kKeys || last_obj[static_cast<size_t>(k)] == 0) return nullptr;
  const long want = last_obj[static_cast<size_t>(k)];
  for (Object* o : runtime().objects())
    if (auto* n = dynamic_cast<object200sndtraining*>(o); n && n->serial() == want) return n;
  return nullptr;
}

// ---- the player's hand-off ----

void training_hand_note(App& app, int key) {
  if (auto* g = generator(app)) g->make_note(key);
}

void training_complete_note(App& app, int key) {
  if (auto* g = generator(app))
    if (auto* n = g->last_note(key)) n->full = 1;
}

std::vector<object200sndtraining*> training_notes(App& app) {
  std::vector<object200sndtraining*> out;
  for (Object* o : app.rt.objects())
    if (auto* n = dynamic_cast<object200sndtraining*>(o)) out.push_back(n);
  return out;
}

void training_clear_notes(App& app) {
  for (object200sndtraining* n : training_notes(app)) app.rt.remove_object(*n);
  if (auto* g = generator(app)) g->last_obj.fill(0);
}

object200sndtraining* lowest_waiting_note(App& app) {
  // Of several notes at the same height, the first in object order wins, so a chord waiting on the
  // line is taken one key at a time.
  object200sndtraining* low = nullptr;
  for (object200sndtraining* n : training_notes(app))
    if (n->pass == 0 && (low == nullptr || n->y > low->y)) low = n;
  return low;
}

// ---- the by-hand wait ----

void training_pause_song(App& app) {
  if (app.playing != 1 || app.pouse != 0) return;
  app.playing = 0;
  app.pouse = 1;
  app.PousePlayTime = app.now() - app.starttime;
  // The pause control's blink starts by itself while pouse is 1.
  const SoundId r = rhythm_sound(app, app.ekaaa);
  auto* g = generator(app);
  if (g && r != kNoSound && app.ssound_ != kNoInstance && app.sound().playing(r)) {
    app.sound().pause(app.ssound_);
    // Remembers that this pause held the rhythm, so resuming does not start one that was not
    // playing.
    g->rhythm_paused = true;
  }
}

void training_resume_song(App& app) {
  if (app.playing != 0 || app.pouse != 1) return;
  app.playing = 1;
  app.pouse = 0;
  // Moves the start forward by the time spent waiting. Started at 1000 and paused at 4000, the
  // song has played 3000; resumed at 9000, it gets start time 6000 and goes on from 3000.
  app.starttime = app.now() - app.PousePlayTime;
  auto* g = generator(app);
  if (g && g->rhythm_paused) {
    if (app.ssound_ != kNoInstance) app.sound().resume(app.ssound_);
    g->rhythm_paused = false;
  }
}

}  // namespace mk
