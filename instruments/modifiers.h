// The sound modifiers: release time, octave shift, dual voice, vibrato,
// pitch bend, instrument volume and key labels. Each is an object acting on
// the app state; any screen may hold them. The pitch-bend control is the one
// place that sets the sounding pitch of the latest note every frame.
#pragma once

#include "core/button.h"
#include "core/layout.h"

namespace mk {

// The release time after a press of the release button: 1500 -> 500 ->
// 1000 -> 1500; any other value is kept.
double next_sadaa(double sadaa);
// The key-label mode after a release on the label button: 1 -> 2 -> 0 -> 1
// (an unknown mode goes to 1).
int next_sambl(int sambl);
// The vibrato amplitude of a level: 0, 0.005 or 0.01 (0 for an unknown one).
double vibrato_amplitude(int vibst);
// One frame of a volume button held: S_vol one hundredth towards 1 (up) or
// 0 (down), kept on whole hundredths and inside 0..1.
void volume_step(AppState& s, int direction);

// Indicator dots: `count` (0..2) dots under a button, or with count 1 and
// `place` 0/1 one dot at the first or second place.
void draw_dots(App& app, PictureId dot, const Rect& button, int count);
void draw_dot_at(App& app, PictureId dot, const Rect& button, int place);

// sadaa_o: the release button. A value of 1 (a song without a release time)
// becomes 1500 when its screen opens; a press steps the value one frame
// later. Two dots for 1500, one for 1000, none for 500.
class sadaa_o : public Button {
 public:
  sadaa_o(App& app, Rect area = layout::main_screen::kModifiers[0].r);
  const char* kind() const override { return "sadaa_o"; }
  void create() override;
  void pressed_on(int, const TouchPoint&) override;
  void timer(int index) override;
  void draw() override;

 private:
  PictureId dot_ = kNoPicture;
};

// ooktaf_o: the octave button; a press flips ooktafval. One dot while on.
class ooktaf_o : public Button {
 public:
  ooktaf_o(App& app, Rect area = layout::main_screen::kModifiers[1].r);
  const char* kind() const override { return "ooktaf_o"; }
  void create() override;
  void pressed_on(int, const TouchPoint&) override;
  void draw() override;

 private:
  PictureId dot_ = kNoPicture;
};

// nagamteen_o: the dual-voice button. Its screen opening clears
// nagmteenflag. A press brings the performance to rest and stops the rhythm,
// then either opens the picker for the second voice (nagmteenflag 1) or
// switches the dual voice off. One dot while a second voice is on.
class nagamteen_o : public Button {
 public:
  nagamteen_o(App& app, Rect area = layout::main_screen::kModifiers[2].r);
  const char* kind() const override { return "nagamteen_o"; }
  void create() override;
  void pressed_on(int, const TouchPoint&) override;
  void draw() override;

 private:
  PictureId dot_ = kNoPicture;
};

// vibration_o: the vibrato. Keeps a signed amplitude that swings sign every
// 5 frames; vibval follows it every frame while vibst is not 0. A press
// steps vibst 0 -> 1 -> 2 -> 0. One dot for level 1, two for level 2.
class vibration_o : public Button {
 public:
  vibration_o(App& app, Rect area = layout::main_screen::kModifiers[3].r);
  const char* kind() const override { return "vibration_o"; }
  void create() override;
  void timer(int index) override;
  void step() override;
  void pressed_on(int, const TouchPoint&) override;
  void draw() override;

  double amplitude() const { return a_; }

 private:
  double a_ = 0;
  PictureId dot_ = kNoPicture;
};

// pitchband_o: the spring-loaded pitch bend at control x and rest height r.
// A touch going down in its box grabs it; it follows that touch within
// r +- 70 and springs back by thirds when let go. Every frame it drives the
// latest note's sounds to note_pitch (tuning/key_pitch.h) of pitch_:
// pitch_ x (1 + ooktafval) + vibval - 0.06 (y - r) / 70.
class pitchband_o : public AppObject {
 public:
  explicit pitchband_o(App& app, double x = layout::main_screen::kBendX,
                       double rest = layout::main_screen::kBendRest, bool draw_track = false);
  const char* kind() const override { return "pitchband_o"; }
  void create() override;
  void step() override;
  void draw() override;
  void destroy() override;

  double y() const { return y_; }
  int holder() const { return touch_; }

 private:
  double x_, r_, y_;
  bool draw_track_;
  int touch_ = -1;
  PictureId knob_ = kNoPicture, track_ = kNoPicture;
};

// volum_UP / volum_DN: the instrument volume, one hundredth every frame
// while held on the button.
class volum_UP : public Button {
 public:
  explicit volum_UP(App& app, Rect area = layout::main_screen::kVolumeUp.r);
  const char* kind() const override { return "volum_UP"; }
  void held_on(int touch, const TouchPoint& p) override;
};
class volum_DN : public Button {
 public:
  explicit volum_DN(App& app, Rect area = layout::main_screen::kVolumeDown.r);
  const char* kind() const override { return "volum_DN"; }
  void held_on(int touch, const TouchPoint& p) override;
};

// Samble: the key-label button; a release on it steps Sambl. A dot at the
// first place for letter names, at the second for solfege, none for none.
class Samble : public Button {
 public:
  explicit Samble(App& app, Rect area = layout::main_screen::kSamble.r);
  const char* kind() const override { return "Samble"; }
  void create() override;
  void released_on(int, const TouchPoint&) override;
  void draw() override;

 private:
  PictureId dot_ = kNoPicture;
};

}  // namespace mk
