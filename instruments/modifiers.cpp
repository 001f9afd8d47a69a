/*
 * Turns touches on the modifier buttons into values in the shared app state and draws the dots
 * back from that state, so a change made elsewhere shows as well. The vibrato writes vibval and
 * the octave button ooktafval; the pitch bend picks both up through note_pitch, adds its own
 * displacement and sets the result on the latest note's sounds. It also lends that calculation to
 * other code through app.bend_pitch, from its create to its destroy.
 */
#include "instruments/modifiers.h"

#include <algorithm>
#include <cmath>

#include "core/key_pitch.h"
#include "core/keyboard.h"
#include "performance/player.h"
#include "rhythm/rhythm_playback.h"

namespace mk {

namespace ms = layout::main_screen;

double next_sadaa(double sadaa) {
  if (sadaa == 1500) return 500;
  if (sadaa == 500) return 1000;
  if (sadaa == 1000) return 1500;
  return sadaa;
}

int next_sambl(int sambl) {
  switch (sambl) {
    case 1: return 2;
    case 2: return 0;
    default: return 1;
  }
}

double vibrato_amplitude(int vibst) { return vibst == 1 ? 0.005 : vibst == 2 ? 0.01 : 0; }

void volume_step(AppState& s, int direction) {
  // Whole hundredths, so that a run of steps lands on 0 and 1 exactly.
  const double hundredths = std::round(s.S_vol * 100);
  // In doubles 0.29 * 100 comes out just under 29; the rounding makes it 29, so a step up stores
  // 30 / 100.
  if (direction > 0 && hundredths < 100) s.S_vol = (hundredths + 1) / 100;
  if (direction < 0 && hundredths > 0) s.S_vol = (hundredths - 1) / 100;
  // Catches a value that was outside the range beforehand: 1.2 is 120 hundredths, the step up is
  // skipped and 1 is stored.
  s.S_vol = std::clamp(s.S_vol, 0.0, 1.0);
}

namespace {

// cx, cy is the dot's centre; half the picture's size comes off to give the corner it is drawn
// from.
void dot_at(App& app, PictureId dot, double cx, double cy) {
  Draw& d = app.draw();
  d.picture(dot, static_cast<float>(cx - d.picture_width(dot) / 2), static_cast<float>(cy - d.picture_height(dot) / 2));
}

}  // namespace

void draw_dots(App& app, PictureId dot, const Rect& b, int count) {
  if (count == 1) dot_at(app, dot, ms::dot_x(b, 0, 1), ms::dot_y(b));
  if (count == 2) {
    dot_at(app, dot, ms::dot_x(b, 0, 2), ms::dot_y(b));
    dot_at(app, dot, ms::dot_x(b, 1, 2), ms::dot_y(b));
  }
}

void draw_dot_at(App& app, PictureId dot, const Rect& b, int place) {
  dot_at(app, dot, ms::dot_x(b, place, 2), ms::dot_y(b));
}

// ---- sadaa_o ----

sadaa_o::sadaa_o(App& app, Rect area) : Button(app, ms::kModifiers[0].sprite, area) { press_look = true; }

void sadaa_o::create() {
  Button::create();
  dot_ = app.draw().sprite("dot");
  // next_sadaa hands 1 back unchanged, so without this step presses would leave the value stuck at
  // 1.
  if (app.sadaa == 1) app.sadaa = 1500;
}

void sadaa_o::pressed_on(int, const TouchPoint&) { set_timer(0, 1); }

void sadaa_o::timer(int index) {
  if (index == 0) app.sadaa = next_sadaa(app.sadaa);
}

void sadaa_o::draw() {
  Button::draw();
  draw_dots(app, dot_, area, app.sadaa == 1500 ? 2 : app.sadaa == 1000 ? 1 : 0);
}

// ---- ooktaf_o ----

ooktaf_o::ooktaf_o(App& app, Rect area) : Button(app, ms::kModifiers[1].sprite, area) {}

void ooktaf_o::create() {
  Button::create();
  dot_ = app.draw().sprite("dot");
}

void ooktaf_o::pressed_on(int, const TouchPoint&) { app.ooktafval = app.ooktafval == 0 ? 1 : 0; }

void ooktaf_o::draw() {
  state = app.ooktafval != 0 ? 1 : 0;
  Button::draw();
  draw_dots(app, dot_, area, app.ooktafval != 0 ? 1 : 0);
}

// ---- nagamteen_o ----

nagamteen_o::nagamteen_o(App& app, Rect area) : Button(app, ms::kModifiers[2].sprite, area) {}

void nagamteen_o::create() {
  Button::create();
  dot_ = app.draw().sprite("dot");
  app.nagmteenflag = 0;
}

void nagamteen_o::pressed_on(int, const TouchPoint&) {
  // Read at the press, before anything is stopped; nagmteen itself changes after the notes and the
  // rhythm have been brought to rest.
  const bool choose = app.nagmteen.empty();
  stop_key(app);
  stop_rhythm_sound(app);
  clear_left_running(app);
  if (choose) {
    app.nagmteenflag = 1;
    app.goto_screen(screens::tone);
  } else {
    app.nagmteen.clear();
  }
}

void nagamteen_o::draw() {
  state = app.nagmteen.empty() ? 0 : 1;
  Button::draw();
  draw_dots(app, dot_, area, app.nagmteen.empty() ? 0 : 1);
}

// ---- vibration_o ----

vibration_o::vibration_o(App& app, Rect area) : Button(app, ms::kModifiers[3].sprite, area) {}

void vibration_o::create() {
  Button::create();
  dot_ = app.draw().sprite("dot");
  a_ = vibrato_amplitude(app.vibst);
  app.vibval = a_;
  set_timer(0, 1);
}

void vibration_o::timer(int index) {
  if (index != 0) return;
  // At level 2 this gives 0.01, -0.01, 0.01 and so on, a full swing in 10 frames. The timer keeps
  // running at level 0, where the amplitude is 0, so a press has no timer to start.
  a_ = -a_;
  set_timer(0, 5);
}

void vibration_o::step() { app.vibval = app.vibst != 0 ? a_ : 0; }

void vibration_o::pressed_on(int, const TouchPoint&) {
  app.vibst = app.vibst == 0 ? 1 : app.vibst == 1 ? 2 : 0;
  a_ = vibrato_amplitude(app.vibst);
  app.vibval = a_;
}

void vibration_o::draw() {
  state = app.vibst != 0 ? 1 : 0;
  Button::draw();
  draw_dots(app, dot_, area, app.vibst == 1 ? 1 : app.vibst == 2 ? 2 : 0);
}

// ---- pitchband_o ----

pitchband_o::pitchband_o(App& app, double x, double rest, bool draw_track)
    : AppObject(app), x_(x), r_(rest), y_(rest), draw_track_(draw_track) {}

void pitchband_o::create() {
  knob_ = app.draw().sprite("pitchband_knob");
  if (draw_track_) track_ = app.draw().sprite("pitchband_track");
  y_ = r_;
  touch_ = -1;
  // The hook reads y_ when it is called, so a note asked for in the middle of a bend gets the bent
  // pitch.
  app.bend_pitch = [this](double base) { return note_pitch(app, base, y_ - r_); };
}

// The hook holds a pointer to this object and must not outlive it.
void pitchband_o::destroy() { app.bend_pitch = nullptr; }

// A holding touch wins over the MIDI wheel, and the wheel over the spring. The pitch is set before
// new touches are looked at, so a touch grabbed in this frame moves the knob from the next one.
void pitchband_o::step() {
  const TouchSnapshot& touches = app.rt.touches();
  if (touch_ >= 0) {
    y_ = std::clamp(static_cast<double>(touches[static_cast<size_t>(touch_)].y), r_ - 70, r_ + 70);
  } else if (app.bend_wheel != 0) {
    // A MIDI pitch wheel off centre holds the control where it points.
    y_ = r_ - 70 * std::clamp(app.bend_wheel, -1.0, 1.0);
  } else if (y_ != r_) {
    // From 30 away the distance goes 20, 13.3, 8.9, 5.9, 3.95 and then 0. The snap below 5 is what
    // lets y_ equal r_ exactly; thirds alone would keep changing the pitch by ever smaller
    // amounts.
    y_ = std::abs(y_ - r_) < 5 ? r_ : y_ + (r_ - y_) / 3;
  }
  // A sound already at the pitch is left alone: no backend call per frame
  // for a note at rest.
  const double pitch = note_pitch(app, app.pitch_, y_ - r_);
  Sound& s = app.sound();
  for (SoundId id : {app.snd_, app.snd__})
    if (id != kNoSound && s.pitch(id) != pitch) s.set_pitch(id, pitch);
  if (touch_ < 0) {
    for (int n = 0; n < kTouchPoints; ++n) {
      const TouchPoint& p = touches[static_cast<size_t>(n)];
      // Tests pressed, not held, so a finger sliding into the box does not grab the knob. If two
      // touches go down there in one frame, the higher index wins.
      if (p.pressed && Rect{x_ - 30, r_ - 90, 75, 180}.contains(p.x, p.y)) touch_ = n;
    }
  } else if (!touches[static_cast<size_t>(touch_)].held) {
    touch_ = -1;
  }
}

void pitchband_o::draw() {
  Draw& d = app.draw();
  if (draw_track_) d.picture(track_, static_cast<float>(x_ - 16), static_cast<float>(r_ - 90));
  // x_ + 7.5 is the middle of the grab box, which runs from x_ - 30 to x_ + 45.
  d.picture(knob_, static_cast<float>(x_ + 7.5 - d.picture_width(knob_) / 2),
            static_cast<float>(y_ - d.picture_height(knob_) / 2));
}

// ---- volume ----

volum_UP::volum_UP(App& app, Rect area) : Button(app, ms::kVolumeUp.sprite, area) { press_look = true; }

void volum_UP::held_on(int touch, const TouchPoint& p) {
  Button::held_on(touch, p);
  // A full sweep from 0 to 1 takes 100 held frames.
  volume_step(app, 1);
}

volum_DN::volum_DN(App& app, Rect area) : Button(app, ms::kVolumeDown.sprite, area) { press_look = true; }

void volum_DN::held_on(int touch, const TouchPoint& p) {
  Button::held_on(touch, p);
  volume_step(app, -1);
}

// ---- Samble ----

Samble::Samble(App& app, Rect area) : Button(app, ms::kSamble.sprite, area) {}

void Samble::create() {
  Button::create();
  dot_ = app.draw().sprite("dot");
}

void Samble::released_on(int, const TouchPoint&) { app.Sambl = next_sambl(app.Sambl); }

void Samble::draw() {
  state = app.Sambl == 1 || app.Sambl == 2 ? 1 : 0;
  Button::draw();
  if (app.Sambl == 1) draw_dot_at(app, dot_, area, 0);
  if (app.Sambl == 2) draw_dot_at(app, dot_, area, 1);
}

}  // namespace mk
