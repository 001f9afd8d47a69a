#include "core/keyboard.h"

#include <cmath>
#include <string>

#include "notation/training_check.h"
#include "performance/grid.h"
#include "performance/recorder.h"
#include "tuning/key_pitch.h"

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

void note_on(App& app, int k) {
  Sound& snd = app.sound();
  // Each voice starts at its key's tuning, not at a pitch the bend control
  // or a new voice table left on the sound.
  const double pitch = key_pitch(app, k);
  SoundId main = app.InstroName[k];
  snd.stop(main);
  snd.set_gain(main, app.S_vol, 0);
  if (snd.pitch(main) != pitch) snd.set_pitch(main, pitch);
  snd.play(main, app.ToneRepeat == 1);
  app.snd_ = main;
  if (!app.nagmteen.empty()) {
    SoundId second = app.InstroName_[k];
    snd.stop(second);
    snd.set_gain(second, app.S_vol, 0);
    if (snd.pitch(second) != pitch) snd.set_pitch(second, pitch);
    snd.play(second, app.ToneRepeat_ == 1);
    app.snd__ = second;
  }
  app.pitch_ = pitch;
}

void note_off(App& app, int k, double fade_ms) {
  Sound& snd = app.sound();
  if (app.ToneType == 1) {
    snd.set_gain(app.InstroName[k], app.S_vol, 0);
    snd.set_gain(app.InstroName[k], 0, fade_ms);
  }
  if (!app.nagmteen.empty() && app.ToneType_ == 1) {
    snd.set_gain(app.InstroName_[k], app.S_vol, 0);
    snd.set_gain(app.InstroName_[k], 0, fade_ms);
  }
}

void release_user_note(App& app, int k) {
  note_off(app, k, app.sadaa);
  if (app.record == 1) grid_write_release(app, k, app.now());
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
  if (app.record == 1) Stop_Record(app);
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
}

void Keis_Control::step() {
  bool active = false;
  for (int k = 0; k < kKeys; ++k)
    if (app.KeySub[k] == 1) {
      app.KeySub[k] = 0;
      active = true;
    }

  const TouchSnapshot& touches = runtime().touches();
  for (const TouchPoint& p : touches) {
    if (!p.held) continue;
    int k = key_at(p.x, p.y);
    if (k < 0) continue;
    active = true;
    check_kkknotat3(app, k);
  }
  if (!active) return;

  const double now = app.now();
  for (int k = 0; k < kKeys; ++k) {
    if (app.KeySub[k] == 1 && app.OldKey[k] == 0) {
      note_on(app, k);
      app.OldKey[k] = 1;
      if (app.record == 1) grid_write_press(app, k, now);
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
