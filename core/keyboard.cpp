#include "core/keyboard.h"

#include <cmath>
#include <string>

#include "core/key_pitch.h"
#include "core/note_out.h"

namespace mk {

int key_at(float x, float y) {
  if (y > kWhiteBandTop) {
    int k = static_cast<int>(std::floor((x - 3) / kWhiteKeyWidth));
    return (k >= 0 && k <= 14) ? k : -1;
  }
  if (y > kBlackBandTop) {
    for (int j = 0; j < 10; ++j)
      if (x > kBlackLeft[j] && x < kBlackLeft[j] + kBlackKeyWidth) return 15 + j;
  }
  return -1;
}

float key_picture_x(int key) {
  return is_black_key(key) ? kBlackLeft[key - 15] - 2 : 3 + kWhiteKeyWidth * static_cast<float>(key);
}

float key_marker_x(int key) {
  return is_black_key(key) ? kBlackLeft[key - 15] + 38 : 44 + kWhiteKeyWidth * static_cast<float>(key);
}

float key_marker_y(int key) { return is_black_key(key) ? 505 : 667; }

namespace {

// The sounds of a note-on: stop key k's sound, set its gain, start it at
// `pitch`, in the main voice and, when the dual voice is on, the second voice.
void start_note_sounds(App& app, int k, double gain, double pitch) {
  Sound& snd = app.sound();
  SoundId main = app.InstroName[k];
  snd.stop(main);
  snd.set_gain(main, app.S_vol * gain, 0);
  if (snd.pitch(main) != pitch) snd.set_pitch(main, pitch);
  snd.play(main, app.ToneRepeat == 1);
  if (!app.nagmteen.empty()) {
    SoundId second = app.InstroName_[k];
    snd.stop(second);
    snd.set_gain(second, app.S_vol * gain, 0);
    if (snd.pitch(second) != pitch) snd.set_pitch(second, pitch);
    snd.play(second, app.ToneRepeat_ == 1);
  }
  if (app.note_out) app.note_out->key_on(app, k, app.S_vol * gain);
}

// Stops the sounds of a note started on arrival that the step did not take.
void stop_note_sounds(App& app, int k) {
  app.sound().stop(app.InstroName[k]);
  if (!app.nagmteen.empty()) app.sound().stop(app.InstroName_[k]);
  if (app.note_out) app.note_out->key_off(app, k);
}

// The rest of a note-on: which sounds started last, at which pitch.
void mark_note_on(App& app, int k, double gain) {
  app.snd_ = app.InstroName[k];
  if (!app.nagmteen.empty()) app.snd__ = app.InstroName_[k];
  app.pitch_ = key_pitch(app, k);
  app.KeyGain[k] = gain;
}

}  // namespace

void note_on(App& app, int k, double gain) {
  // Each voice starts at its key's tuning, not at a pitch the bend control
  // or a new voice table left on the sound; the control moves it on in its
  // step of the same frame.
  start_note_sounds(app, k, gain, key_pitch(app, k));
  mark_note_on(app, k, gain);
}

void note_off(App& app, int k, double fade_ms) {
  Sound& snd = app.sound();
  const double from = app.S_vol * app.KeyGain[k];
  if (app.ToneType == 1) {
    snd.set_gain(app.InstroName[k], from, 0);
    snd.set_gain(app.InstroName[k], 0, fade_ms);
  }
  if (!app.nagmteen.empty() && app.ToneType_ == 1) {
    snd.set_gain(app.InstroName_[k], from, 0);
    snd.set_gain(app.InstroName_[k], 0, fade_ms);
  }
  if (app.note_out) app.note_out->key_off(app, k);
}

void release_user_note(App& app, int k) {
  note_off(app, k, app.sadaa);
  if (app.record == 1) app.hooks->record_release(app, k, app.now());
}

void release_held_notes(App& app) {
  for (int k = 0; k < kKeys; ++k)
    if (app.OldKey[k] == 1) {
      release_user_note(app, k);
      app.OldKey[k] = 0;
    }
}

void TurnOffGreenKey(App& app) {
  Sound& snd = app.sound();
  for (int k = 0; k < kKeys; ++k) {
    if (app.KeySub[k] == 2) {
      if (app.note_out) app.note_out->key_off(app, k);
      if (app.ToneType == 1) {
        snd.set_gain(app.InstroName[k], app.S_vol, 0);
        snd.set_gain(app.InstroName[k], 0, 1000);
      }
      if (app.ToneType_ == 1) {
        snd.set_gain(app.InstroName_[k], app.S_vol, 0);
        snd.set_gain(app.InstroName_[k], 0, 1000);
      }
    }
    app.KeySub[k] = 0;
  }
}

void stop_key(App& app) {
  if (app.record == 1) app.hooks->stop_recording(app);
  TurnOffGreenKey(app);
  app.playing = 0;
  app.PKS = 0;
  app.record = 0;
  app.cir = -1;
  app.pouse = 0;
  app.PuKP = 1;
  app.t = 0;
  app.PousePlayTime = 0;
  app.keynum = 0;
  app.KeySub.fill(0);
}

void Keis_Control::create() {
  white_ = app.draw().sprite("key_white");
  black_ = app.draw().sprite("key_black");
  Input& in = app.pf.input;
  in.keys.pressed_now = [this](int k, float velocity) { press_now(k, velocity); };
  in.touch_down_now = [this](float x, float y) {
    const int k = key_at(x, y);
    if (k >= 0) press_now(k, 1);
  };
}

void Keis_Control::destroy() {
  Input& in = app.pf.input;
  in.keys.pressed_now = nullptr;
  in.touch_down_now = nullptr;
  for (int k = 0; k < kKeys; ++k)
    if (early_[k]) {
      stop_note_sounds(app, k);
      early_[k] = false;
    }
}

void Keis_Control::press_now(int k, float velocity) {
  if (!app.play_on_arrival || !plays_on_arrival_ || !alive()) return;
  if (k < 0 || k >= kKeys || early_[k] || app.OldKey[k] != 0) return;
  // The next step would not mark the key: the training decides on it, or
  // the screen is about to change.
  if (app.hooks->training_decides_keys(app) || runtime().next_screen() != runtime().screen()) return;
  // Between frames no step follows at once: the note starts at the pitch the
  // bend control's step would give it (octave, vibrato, bend).
  const double pitch = key_pitch(app, k);
  start_note_sounds(app, k, velocity, app.bend_pitch ? app.bend_pitch(pitch) : pitch);
  early_[k] = true;
}

void Keis_Control::step() {
  bool active = false;
  for (int k = 0; k < kKeys; ++k)
    if (app.KeySub[k] == 1) {
      app.KeySub[k] = 0;
      active = true;
    }

  std::array<bool, kKeys> touched{};
  const TouchSnapshot& touches = runtime().touches();
  for (const TouchPoint& p : touches) {
    if (!p.held) continue;
    int k = key_at(p.x, p.y);
    if (k < 0) continue;
    active = true;
    touched[k] = true;
    app.hooks->key_touched(app, k);
  }
  // Keys held from the computer keyboard or MIDI, each as a finger held on
  // that key; a press in this frame is a fresh touch for the training.
  const HeldKeySnapshot& held = runtime().held_keys();
  for (int k = 0; k < kKeys; ++k) {
    if (!held[k].held) continue;
    active = true;
    app.hooks->key_held(app, k, held[k].pressed);
  }
  // A sound started on arrival whose key the step did not mark stops.
  for (int k = 0; k < kKeys; ++k)
    if (early_[k] && !(app.KeySub[k] == 1 && app.OldKey[k] == 0)) {
      stop_note_sounds(app, k);
      early_[k] = false;
    }
  if (!active) return;

  const double now = app.now();
  for (int k = 0; k < kKeys; ++k) {
    if (app.KeySub[k] == 1 && app.OldKey[k] == 0) {
      const double gain = touched[k] || !held[k].held ? 1.0 : held[k].velocity;
      if (early_[k])
        mark_note_on(app, k, gain);
      else
        note_on(app, k, gain);
      early_[k] = false;
      app.OldKey[k] = 1;
      if (app.record == 1) app.hooks->record_press(app, k, now);
    } else if (app.KeySub[k] == 0 && app.OldKey[k] == 1) {
      release_user_note(app, k);
    }
    if (app.KeySub[k] == 0) app.OldKey[k] = 0;
  }
}

void Keis_Control::draw() {
  Draw& d = app.draw();
  for (int k = 0; k < kKeys; ++k) {
    PictureStyle style;
    style.state = app.KeySub[k];
    d.picture(is_black_key(k) ? black_ : white_, key_picture_x(k), kKeyTop, style);
  }
  if (app.cir >= 0 && app.cir < kKeys) {
    float cx = key_marker_x(app.cir), cy = key_marker_y(app.cir);
    d.fill_circle(cx, cy, 20, colors::red);
    TextStyle ts;
    ts.color = colors::white;
    ts.scale = app.keynum > 99 ? 0.8f : 1.0f;
    ts.halign = HAlign::center;
    ts.valign = VAlign::middle;
    d.text(std::to_string(app.keynum), cx + 1, cy + 3, ts);
  }
}

}  // namespace mk
