/*
 * Turns taps on twelve circles into lowered or raised keys and draws the marks that show the
 * result. The tone flags are the shared state: a tap reads the class's first-octave flag to choose
 * a direction, and the drawing reads the flags afresh, so no second copy has to be kept in step. A
 * timer started on creation lowers the flagged keys again.
 */
#include "tuning/quarter_tone_toggles.h"

#include "core/button.h"
#include "core/keyboard.h"
#include "tuning/tuning.h"
#include "core/layout.h"

namespace mk {

namespace {

// Keys 0 to 14 are the white ones and 15 to 24 the black ones. The unused third slot of a two-key
// class is 0, which is also a real key (C), so loops must stop at `count`.
constexpr std::array<PitchClass, kPitchClasses> kClasses{{
    {"C", {0, 7, 14}, 3},
    {"C#", {15, 20}, 2},
    {"D", {1, 8}, 2},
    {"Eb", {16, 21}, 2},
    {"E", {2, 9}, 2},
    {"F", {3, 10}, 2},
    {"F#", {17, 22}, 2},
    {"G", {4, 11}, 2},
    {"G#", {18, 23}, 2},
    {"A", {5, 12}, 2},
    {"Bb", {19, 24}, 2},
    {"B", {6, 13}, 2},
}};

// Class c's first-octave flag is chromatic number c + 1.
int first_flag(App& app, int c) { return tonekey_sub(app, c + 1); }

void draw_mark(App& app, bool black, float cx, float cy) {
  Draw& d = app.draw();
  PictureId mark = d.sprite(black ? "qt_mark_black" : "qt_mark_white");
  d.picture(mark, cx - d.picture_width(mark) / 2, cy - d.picture_height(mark) / 2);
}

}  // namespace

const std::array<PitchClass, kPitchClasses>& pitch_classes() { return kClasses; }

void toggle_pitch_class(App& app, int c) {
  if (c < 0 || c >= kPitchClasses) return;
  const PitchClass& pc = kClasses[static_cast<size_t>(c)];
  // Read once before the loop, so that the keys of a class end up alike: with C1 natural and C2
  // lowered, a tap lowers C1, C2 and C3.
  bool lowered = first_flag(app, c) == 1;
  for (int i = 0; i < pc.count; ++i) {
    int k = pc.keys[static_cast<size_t>(i)];
    lowered ? raise_key(app, k) : lower_key(app, k);
  }
}

void reapply_lowered_keys(App& app) {
  for (int k = 0; k < kKeys; ++k)
    if (tonekey_sub(app, flag_of_key(k)) == 1) lower_key(app, k);
}

void draw_key_marks(App& app) {
  for (int n = 1; n <= kKeys; ++n) {
    if (tonekey_sub(app, n) != 1) continue;
    int k = key_of_flag(n);
    bool black = is_black_key(k);
    draw_mark(app, black, layout::mark_x(k),
              black ? layout::mark_black_y : layout::mark_white_y);
  }
}

void draw_toggle_marks(App& app) {
  for (int c = 0; c < kPitchClasses; ++c) {
    // A key lowered in a higher octave alone gets its key mark but no toggle mark.
    if (first_flag(app, c) != 1) continue;
    const auto& at = layout::toggle_centre[static_cast<size_t>(c)];
    draw_mark(app, is_black_key(kClasses[static_cast<size_t>(c)].keys[0]), at.x, at.y);
  }
}

All_Tone_s::All_Tone_s(App& app) : AppObject(app) {
  depth = 20;  // over the keys and the scale picture
}

void All_Tone_s::create() { set_timer(0, kReapplyFrames); }

void All_Tone_s::timer(int) { reapply_lowered_keys(app); }

void All_Tone_s::touch_released(int, const TouchPoint& p) {
  if (app.screen() != screens::main) return;
  for (int c = 0; c < kPitchClasses; ++c) {
    const auto& at = layout::toggle_centre[static_cast<size_t>(c)];
    // The search goes on after a hit, so the circles must not overlap, or one lift would flip two
    // classes.
    if (in_circle(p, at.x, at.y, layout::toggle_radius)) toggle_pitch_class(app, c);
  }
}

void All_Tone_s::draw() {
  draw_key_marks(app);
  draw_toggle_marks(app);
}

}  // namespace mk
