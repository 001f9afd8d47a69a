#include <gtest/gtest.h>

#include "instruments/voices.h"
#include "maqam_fixture.h"
#include "tests/support/grid_fill.h"
#include "tuning/quarter_tone_toggles.h"

namespace mk {
namespace {

using test::MaqamTest;

enum { C = 0, Cs = 1, E = 4, B = 11 };

class TogglesTest : public MaqamTest {
 protected:
  void SetUp() override {
    MaqamTest::SetUp();
    frames(6);  // past the entry's re-apply
  }
  std::vector<headless::SoundCall> pitch_calls() {
    std::vector<headless::SoundCall> out;
    for (const auto& c : host().sound.log())
      if (c.op == "pitch") out.push_back(c);
    return out;
  }
};

TEST_F(TogglesTest, CLowersC1C2AndC3AndATapBackRaisesThem) {
  host().sound.take_log();
  tap_toggle(C);
  EXPECT_EQ(lowered_keys(), (std::set<int>{0, 7, 14}));
  for (int n : {1, 13, 25}) EXPECT_EQ(tonekey_sub(app(), n), 1) << n;
  auto calls = pitch_calls();
  ASSERT_EQ(calls.size(), 3u);
  for (const auto& c : calls) EXPECT_EQ(c.pitch, 0.9715318) << c.name;
  EXPECT_EQ(calls[0].name, "Piano0");
  EXPECT_EQ(calls[1].name, "Piano7");
  EXPECT_EQ(calls[2].name, "Piano14");

  tap_toggle(C);
  EXPECT_TRUE(lowered_keys().empty());
  for (int k : {0, 7, 14}) {
    EXPECT_EQ(app().keytone[k], 1);
    EXPECT_EQ(sound_pitch(k), 1);
  }
}

TEST_F(TogglesTest, EveryToggleActsOnItsClass) {
  for (int c = 0; c < kPitchClasses; ++c) {
    SCOPED_TRACE(pitch_classes()[static_cast<size_t>(c)].name);
    tap_toggle(c);
    std::set<int> keys = lowered_keys();
    // The keys of one pitch class: their chromatic numbers are c+1 apart by 12.
    std::set<int> want;
    for (int n = c + 1; n <= kKeys; n += 12) want.insert(key_of_flag(n));
    EXPECT_EQ(keys, want);
    tap_toggle(c);
    EXPECT_TRUE(lowered_keys().empty());
  }
}

TEST_F(TogglesTest, EOverRastOnDo) {
  apply_maqam(app(), "Rast", "Do");
  app().mkam = "Rast_Do";
  tap_toggle(E);
  EXPECT_EQ(lowered_keys(), (std::set<int>{6, 13}));
  EXPECT_EQ(sound_pitch(2), 1);
  EXPECT_EQ(sound_pitch(9), 1);
  EXPECT_EQ(sound_pitch(6), 0.9715318);
  EXPECT_EQ(app().mkam, "Rast_Do");
  EXPECT_EQ(app().mkamSTOP, 1);
}

TEST_F(TogglesTest, TheFirstOctaveFlagDecidesForTheWholeClass) {
  // As an opened song can leave it: B1 natural, B2 lowered.
  lower_key(app(), 13);
  tap_toggle(B);
  EXPECT_EQ(lowered_keys(), (std::set<int>{6, 13}));
  tap_toggle(B);
  EXPECT_TRUE(lowered_keys().empty());
}

// A tuning whose octaves differ, as a song can open it (C1 and C2 lowered,
// C3 natural), is kept by the re-apply; the C toggle then brings the class
// into line.
TEST_F(TogglesTest, TheReapplyKeepsATuningWhoseOctavesDiffer) {
  app().mkam = "none";
  lower_key(app(), 0);
  lower_key(app(), 7);
  app().goto_screen(screens::main);
  frames(7);
  EXPECT_EQ(lowered_keys(), (std::set<int>{0, 7}));
  EXPECT_EQ(sound_pitch(14), 1);
  tap_toggle(C);
  EXPECT_TRUE(lowered_keys().empty());
  tap_toggle(C);
  EXPECT_EQ(lowered_keys(), (std::set<int>{0, 7, 14}));
}

TEST_F(TogglesTest, LiftsOutsideTheCirclesChangeNothing) {
  const auto& c = layout::toggle_centre[C];
  tap(c.x + 21, c.y);
  tap(c.x, c.y - 15 - 15);  // between C and C#
  EXPECT_TRUE(lowered_keys().empty());
  tap(c.x + 20, c.y);  // on the circle's edge
  EXPECT_EQ(lowered_keys(), (std::set<int>{0, 7, 14}));
}

TEST_F(TogglesTest, MarksOnLoweredKeysAndOnTheirToggles) {
  apply_maqam(app(), "Rast", "Do");
  tap_toggle(Cs);
  frames(1);
  // White keys E1 B1 E2 B2 and the E and B toggles; black C#1 C#2 and the C#
  // toggle.
  EXPECT_EQ(count_drawn("qt_mark_white"), 6);
  EXPECT_EQ(count_drawn("qt_mark_black"), 3);
  for (int k : {2, 6, 9, 13})
    EXPECT_TRUE(drew_at("qt_mark_white", layout::mark_x(k), layout::mark_white_y)) << k;
  for (int k : {15, 20})
    EXPECT_TRUE(drew_at("qt_mark_black", layout::mark_x(k), layout::mark_black_y)) << k;
  EXPECT_TRUE(drew_at("qt_mark_white", 577, 299));
  EXPECT_TRUE(drew_at("qt_mark_white", 809, 300));
  EXPECT_TRUE(drew_at("qt_mark_black", 489, 261));
}

TEST_F(TogglesTest, SoundsFollowTheFlagsFiveFramesAfterANewInstrument) {
  app().mkam = "none";
  tap_toggle(C);
  tap_toggle(Cs);
  app().goto_screen(screens::tone);
  frames(1);
  app().snd = "Violin";
  give_intrument(app());
  EXPECT_EQ(sound_pitch(0), 1);
  app().goto_screen(screens::main);
  frames(5);  // frames 0 to 4 of the main screen
  EXPECT_EQ(sound_pitch(0), 1);
  frames(1);
  for (int k : {0, 7, 14, 15, 20}) {
    EXPECT_EQ(app().sound().name(app().InstroName[k]), "Violin" + std::to_string(k));
    EXPECT_EQ(sound_pitch(k), 0.9715318) << k;
  }
  EXPECT_EQ(sound_pitch(1), 1);
}

// Every key's sound follows its keytone: a toggle of the latest note's class
// retunes that note at once (the bend control does not put the old pitch
// back), the key keeps its tuning after another key is played, and the
// rhythm picker's background player plays it lowered.
TEST_F(TogglesTest, TheLatestNoteFollowsAToggleOfItsClass) {
  app().mkam = "none";
  auto play_key = [&](int k) {
    down(1, static_cast<float>(layout::white_x(k) + 40), 650);
    frames(1);
    up(1);
    frames(1);
  };
  play_key(0);
  tap_toggle(C);
  frames(1);
  EXPECT_EQ(app().pitch_, kQuarterTone);
  EXPECT_EQ(sound_pitch(0), kQuarterTone);
  play_key(1);
  frames(2);
  EXPECT_EQ(sound_pitch(0), kQuarterTone);

  test::lay_performance(app(), {{0, {100, 300}}}, 1);
  tap(layout::main_play.x, layout::main_play.y);
  ASSERT_EQ(app().playing, 1);
  app().goto_screen(screens::ekaa);
  host().sound.take_log();
  frames(30);
  int starts = 0;
  for (const auto& c : host().sound.log())
    if (c.op == "play" && c.name == "Piano0") {
      ++starts;
      EXPECT_EQ(c.pitch, kQuarterTone);
    }
  EXPECT_EQ(starts, 1);
}

// With the switch on and a maqam chosen, the entry's apply at frame 2 drops
// the toggled classes before the re-apply at frame 5.
TEST_F(TogglesTest, AMaqamOnEntryDropsTheToggledClasses) {
  app().mkam = "Rast_Do";
  app().goto_screen(screens::mkamat);
  frames(1);
  app().goto_screen(screens::main);
  frames(6);
  tap_toggle(C);
  tap_toggle(E);
  EXPECT_EQ(lowered_keys(), (std::set<int>{0, 7, 14, 6, 13}));
  app().goto_screen(screens::mkamat);
  frames(1);
  app().goto_screen(screens::main);
  frames(6);
  EXPECT_EQ(lowered_keys(), (std::set<int>{2, 6, 9, 13}));
  EXPECT_EQ(sound_pitch(0), 1);
  EXPECT_EQ(sound_pitch(14), 1);
}

}  // namespace
}  // namespace mk
