// The twelve quarter-tone toggles of the main screen, one per pitch class,
// and the quarter-tone marks drawn over the keys and the toggles.
#pragma once

#include <array>

#include "core/app.h"

namespace mk {

// A pitch class: the keys it acts on (C has three: C1, C2, C3).
struct PitchClass {
  const char* name;
  std::array<int, 3> keys;
  int count;
};
const std::array<PitchClass, kPitchClasses>& pitch_classes();

// A tap on toggle c: lowers every key of the class when its first-octave
// flag is 0, raises them all when it is 1.
void toggle_pitch_class(App& app, int c);
// Lowers again every key whose flag is set, and only those: a maqam gives
// the same tuning however long one waits (Sekah on Do keeps C3 natural,
// although the C toggle would lower it), and a song's tuning stays as opened.
void reapply_lowered_keys(App& app);

// A quarter-tone mark on every lowered key (white or black form after the
// key), and on each of the twelve toggles whose first-octave flag is 1.
void draw_key_marks(App& app);
void draw_toggle_marks(App& app);

// All_Tone_s: the toggles. A finger lifted anywhere on the main screen inside
// a toggle's circle flips that class; five frames after creation the flagged
// keys are lowered again, so that the sounds of a newly loaded voice table
// follow the flags. Draws the marks.
class All_Tone_s : public AppObject {
 public:
  explicit All_Tone_s(App& app);
  const char* kind() const override { return "All_Tone_s"; }
  void create() override;
  void timer(int index) override;
  void touch_released(int, const TouchPoint& p) override;
  void draw() override;

  static constexpr int kReapplyFrames = 5;
};

}  // namespace mk
