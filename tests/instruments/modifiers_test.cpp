#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/keyboard.h"
#include "core/layout.h"
#include "instruments/modifiers.h"
#include "instruments/voices.h"
#include "tests/support/app_fixture.h"

namespace mk {
namespace {

namespace ms = layout::main_screen;

constexpr double kLowered = 0.9715318;

class Modifiers : public test::AppTest {
 protected:
  void SetUp() override { start_to_main(); }

  void reopen() {
    app().goto_screen(screens::main);
    frames(1);
  }
  // Down on a control's centre (its press frame runs), then up.
  void press(const Rect& r, int touch = 0) {
    down(touch, static_cast<float>(r.cx()), static_cast<float>(r.cy()));
    frames(1);
  }
  void tap_rect(const Rect& r, int touch = 0) {
    press(r, touch);
    up(touch);
    frames(1);
  }
  void hold_key(int k, int touch) {
    down(touch, static_cast<float>(layout::white_x(k) + 40), 650);
    frames(1);
  }
  double pitch_of_key(int k) { return app().sound().pitch(app().InstroName[k]); }
  pitchband_o& bend() { return *app().rt.find<pitchband_o>(); }
  // Indicator dots drawn over a button in the last frame.
  int dots_on(const Rect& b) {
    int n = 0;
    for (const auto& it : host().draw.last_frame())
      if (it.name == "dot" && it.x >= b.x && it.x < b.right() && it.y >= b.y && it.y < b.bottom()) ++n;
    return n;
  }

  static constexpr Rect kRelease = ms::kModifiers[0].r;
  static constexpr Rect kOctave = ms::kModifiers[1].r;
  static constexpr Rect kDual = ms::kModifiers[2].r;
  static constexpr Rect kVibrato = ms::kModifiers[3].r;
};

TEST_F(Modifiers, ReleaseButtonStepsOneFrameAfterItsPress) {
  app().sadaa = 1500;
  for (double next : {500.0, 1000.0, 1500.0}) {
    const double before = app().sadaa;
    press(kRelease);
    EXPECT_EQ(app().sadaa, before);
    up(0);
    frames(1);
    EXPECT_EQ(app().sadaa, next);
    EXPECT_EQ(dots_on(kRelease), next == 1500 ? 2 : next == 1000 ? 1 : 0);
  }
}

// A song's release time of 1 becomes 1500 when the screen opens; any value
// off the cycle stays, and the button leaves it alone.
TEST_F(Modifiers, ReleaseValuesFromSongs) {
  struct Case {
    double song, opened, pressed;
  } cases[] = {{1, 1500, 500}, {700, 700, 700}};
  for (const Case& c : cases) {
    app().sadaa = c.song;
    reopen();
    EXPECT_EQ(app().sadaa, c.opened);
    tap_rect(kRelease);
    EXPECT_EQ(app().sadaa, c.pressed);
  }
}

// The octave doubles the latest note's ratio: 2 for a natural key, and a
// lowered key sounds a quarter tone below the octave, 2 x 0.9715318 (not
// 1 + 0.9715318, only 25 cents below it). An older note keeps its pitch.
TEST_F(Modifiers, OctaveShiftsTheLatestNote) {
  struct Case {
    double keytone, shifted;
  } cases[] = {{1, 2}, {kLowered, 1.9430636}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keytone);
    app().ooktafval = 0;
    app().keytone[2] = c.keytone;
    hold_key(0, 0);
    tap_rect(kOctave, 2);
    EXPECT_EQ(app().ooktafval, 1);
    EXPECT_EQ(dots_on(kOctave), 1);
    EXPECT_DOUBLE_EQ(pitch_of_key(0), 2);  // still the latest
    hold_key(2, 1);
    frames(1);
    EXPECT_DOUBLE_EQ(pitch_of_key(2), c.shifted);
    EXPECT_DOUBLE_EQ(pitch_of_key(0), 2);  // no longer followed
    up(0);
    up(1);
    tap_rect(kOctave, 2);
    EXPECT_EQ(app().ooktafval, 0);
    EXPECT_DOUBLE_EQ(pitch_of_key(2), c.keytone);
    EXPECT_EQ(dots_on(kOctave), 0);
  }
}

// Level 2: the ratio swings between keytone + 0.01 and keytone - 0.01,
// changing every 5 frames.
TEST_F(Modifiers, VibratoSwingsEveryFiveFrames) {
  tap_rect(kVibrato);
  EXPECT_EQ(app().vibst, 1);
  EXPECT_EQ(dots_on(kVibrato), 1);
  tap_rect(kVibrato);
  EXPECT_EQ(app().vibst, 2);
  EXPECT_EQ(dots_on(kVibrato), 2);
  app().keytone[4] = kLowered;
  hold_key(4, 0);
  std::vector<int> signs;
  for (int f = 0; f < 30; ++f) {
    frames(1);
    const double d = pitch_of_key(4) - kLowered;
    ASSERT_NEAR(std::abs(d), 0.01, 1e-12);
    signs.push_back(d > 0 ? 1 : -1);
  }
  // Runs of equal sign, the first possibly cut short.
  std::vector<int> runs{1};
  for (size_t i = 1; i < signs.size(); ++i) {
    if (signs[i] == signs[i - 1]) ++runs.back();
    else runs.push_back(1);
  }
  ASSERT_GE(runs.size(), 5u);
  for (size_t i = 1; i + 1 < runs.size(); ++i) EXPECT_EQ(runs[i], 5);
  up(0);
  tap_rect(kVibrato);
  EXPECT_EQ(app().vibst, 0);
  EXPECT_EQ(app().vibval, 0);
  EXPECT_DOUBLE_EQ(pitch_of_key(4), kLowered);
}

// Pulled 35 down: keytone - 0.03. Let go: back by thirds, snapping to rest
// once closer than 5. A pull past 70 stops at 70.
TEST_F(Modifiers, BendFollowsItsTouchAndSpringsBack) {
  const float x = static_cast<float>(ms::kBendX + 7.5), r = static_cast<float>(ms::kBendRest);
  app().keytone[3] = kLowered;
  hold_key(3, 0);
  down(1, x, r);
  frames(1);
  EXPECT_EQ(bend().holder(), 1);
  host().input.move(1, x, r + 35);
  frames(1);
  EXPECT_DOUBLE_EQ(bend().y(), r + 35);
  EXPECT_NEAR(pitch_of_key(3), kLowered - 0.03, 1e-12);
  host().input.move(1, x, r + 200);
  frames(1);
  EXPECT_NEAR(pitch_of_key(3), kLowered - 0.06, 1e-12);
  host().input.move(1, x, r + 35);
  frames(1);
  up(1);
  frames(1);  // lets go after this frame's step
  EXPECT_EQ(bend().holder(), -1);
  double off = 35;
  while (off != 0) {
    off = std::abs(off) < 5 ? 0 : off - off / 3;
    frames(1);
    EXPECT_NEAR(bend().y() - r, off, 1e-9);
    EXPECT_NEAR(pitch_of_key(3), kLowered - 0.06 * off / 70, 1e-12);
  }
  // A touch outside the box does not grab it.
  up(0);
  down(1, x + 60, r);
  frames(1);
  EXPECT_EQ(bend().holder(), -1);
}

TEST_F(Modifiers, VolumeButtonsStepWhileHeldAndStopAtTheirBounds) {
  struct Case {
    Rect button;
    double from;
    int frames;
    double to;
  } cases[] = {{ms::kVolumeUp.r, 0.95, 5, 1.0}, {ms::kVolumeUp.r, 0.95, 9, 1.0}, {ms::kVolumeDown.r, 0.03, 3, 0},
               {ms::kVolumeDown.r, 0.03, 6, 0}, {ms::kVolumeDown.r, 0.5, 2, 0.48}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frames);
    app().S_vol = c.from;
    down(0, static_cast<float>(c.button.cx()), static_cast<float>(c.button.cy()));
    frames(c.frames);
    EXPECT_DOUBLE_EQ(app().S_vol, c.to);
    up(0);
    frames(1);
  }
}

TEST_F(Modifiers, LabelButtonCyclesTheModes) {
  std::vector<int> seen;
  for (int i = 0; i < 3; ++i) {
    tap_rect(ms::kSamble.r);
    seen.push_back(app().Sambl);
    EXPECT_EQ(dots_on(ms::kSamble.r), app().Sambl == 0 ? 0 : 1);
  }
  EXPECT_EQ(seen, (std::vector<int>{2, 0, 1}));
}

// The dual-voice button brings the performance and the rhythm to rest, then
// opens the picker for the second voice, or switches the second voice off.
TEST_F(Modifiers, DualVoiceChoosesOrSwitchesTheSecondVoice) {
  app().record = 1;
  app().ekaaaSTOP = 1;
  const SoundId rhythm = app().sound().sound("rhythm-under-test");
  (void)rhythm;
  host().sound.take_log();
  tap_rect(kDual);
  EXPECT_EQ(app().record, 0);
  EXPECT_EQ(app().ekaaaSTOP, 0);
  int stop_all = 0;
  for (const auto& c : host().sound.log()) stop_all += c.op == "stop_all";
  EXPECT_EQ(stop_all, 1);
  ASSERT_EQ(app().screen(), screens::tone);
  EXPECT_EQ(app().nagmteenflag, 1);
  const Rect nay = layout::instrument_picker::button(7);
  tap(static_cast<float>(nay.cx()), static_cast<float>(nay.cy()));
  EXPECT_EQ(app().nagmteen, "Nay");
  EXPECT_EQ(app().snd, "Piano");
  app().goto_screen(screens::main);
  frames(1);
  EXPECT_EQ(app().nagmteenflag, 0);
  EXPECT_EQ(dots_on(kDual), 1);
  tap_rect(kDual);
  EXPECT_EQ(app().nagmteen, "");
  EXPECT_EQ(app().screen(), screens::main);
  EXPECT_EQ(dots_on(kDual), 0);
  EXPECT_EQ(app().ToneType_, 1);  // the table stays loaded
}

}  // namespace
}  // namespace mk
