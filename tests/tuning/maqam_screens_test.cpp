#include <gtest/gtest.h>

#include "maqam_fixture.h"

namespace mk {
namespace {

using test::MaqamTest;

const std::set<int> kRastDo = {2, 6, 9, 13};

class PickerTest : public MaqamTest {
 protected:
  void enter_picker() {
    tap_rect(layout::maqam_button);
    frames(1);
    ASSERT_EQ(app().screen(), screens::mkamat);
  }
};

TEST_F(PickerTest, RastThenDoTunesTheKeyboardAndShowsTheScale) {
  enter_picker();
  tap_family("Rast");
  EXPECT_EQ(app().mkamSelect, "Rast");
  EXPECT_TRUE(drew("Rast.png"));
  tap_root("Do");
  frames(3);
  ASSERT_EQ(app().screen(), screens::main);
  EXPECT_EQ(app().mkam, "Rast_Do");
  EXPECT_EQ(app().mkamSTOP, 1);
  EXPECT_EQ(lowered_keys(), kRastDo);
  EXPECT_TRUE(drew_at("Rast_Do.png", layout::maqam_picture_x, layout::maqam_picture_y));

  // Playing E1 sounds the lowered pitch; D1 is natural.
  host().sound.take_log();
  down(0, key_picture_x(2) + 40, 650);
  frames(1);
  up(0);
  frames(1);
  SoundId e1 = app().InstroName[2];
  EXPECT_EQ(app().sound().pitch(e1), 0.9715318);
  bool played = false;
  for (const auto& call : host().sound.log())
    if (call.op == "play" && call.name == "Piano2") played = true;
  EXPECT_TRUE(played);
  EXPECT_EQ(sound_pitch(1), 1);
  EXPECT_EQ(sound_pitch(6), 0.9715318);
}

// A maqam gives one tuning however long one waits: the keys of its preset,
// also after the toggles' re-apply of frame 5 (Sekah on Do keeps C3
// natural), their sounds at that tuning.
TEST_F(PickerTest, EveryPresetKeepsItsKeysPastTheReapply) {
  for (const MaqamPreset& p : maqam_presets()) {
    SCOPED_TRACE(std::string(p.family) + "_" + p.root);
    enter_picker();
    tap_family(p.family);
    tap_root(p.root);
    frames(2);
    ASSERT_EQ(app().screen(), screens::main);
    const std::set<int> want(p.keys.begin(), p.keys.begin() + p.count);
    EXPECT_EQ(lowered_keys(), want);
    frames(10);
    EXPECT_EQ(lowered_keys(), want);
    for (int k = 0; k < kKeys; ++k) EXPECT_EQ(sound_pitch(k), want.count(k) ? kQuarterTone : 1.0) << k;
  }
}

TEST_F(PickerTest, KurdThenMiLeavesEveryKeyNatural) {
  apply_maqam(app(), "Rast", "Do");
  enter_picker();
  tap_family("Kurd");
  tap_root("Mi");
  frames(3);
  ASSERT_EQ(app().screen(), screens::main);
  EXPECT_EQ(app().mkam, "Kurd_Mi");
  EXPECT_TRUE(lowered_keys().empty());
  for (int k = 0; k < kKeys; ++k) EXPECT_EQ(sound_pitch(k), 1) << k;
  EXPECT_TRUE(drew("Kurd_Mi.png"));
  EXPECT_FALSE(drew("Rast_Do.png"));
}

TEST_F(PickerTest, FamilyThenBackRestoresTheFamilyAndTheNextEntryReapplies) {
  enter_picker();
  tap_family("Rast");
  tap_root("Do");
  frames(3);
  enter_picker();
  EXPECT_EQ(app().oldMkam, "Rast");
  tap_family("Saba");
  EXPECT_EQ(app().mkamSelect, "Saba");
  EXPECT_TRUE(lowered_keys().empty()) << "the family tap clears the tuning values";
  tap_rect(layout::picker_back);
  frames(1);
  ASSERT_EQ(app().screen(), screens::main);
  EXPECT_EQ(app().mkamSelect, "Rast");
  EXPECT_EQ(app().mkamTone, "Do");
  EXPECT_EQ(app().mkam, "Rast_Do");
  frames(2);
  EXPECT_EQ(lowered_keys(), kRastDo);
}

TEST_F(PickerTest, PicturesAreReleasedWhenReplacedAndWhenTheScreenCloses) {
  const int on_main = host().draw.loaded_pictures();
  enter_picker();
  // Background and the family picture of "Ajam"; no root yet.
  EXPECT_EQ(host().draw.loaded_pictures(), on_main + 2);
  EXPECT_EQ(host().draw.last_frame().front().name, "Makam_BG.png");
  EXPECT_TRUE(drew("Ajam.png"));
  for (const char* f : {"Rast", "Kurd", "Sekah"}) {
    tap_family(f);
    EXPECT_EQ(host().draw.loaded_pictures(), on_main + 2) << f;
  }
  tap_rect(layout::picker_back);
  frames(1);
  EXPECT_EQ(host().draw.loaded_pictures(), on_main);
  EXPECT_EQ(app().mkamSelectsp, kNoPicture);

  // With a root chosen, the picker also shows its picture, and a root tap
  // that leaves releases all three; the main screen holds one scale picture.
  enter_picker();
  tap_family("Baiati");
  tap_root("Re");
  frames(3);
  enter_picker();
  EXPECT_TRUE(drew("Baiati.png"));
  EXPECT_TRUE(drew("Re.png"));
  tap_root("La");
  frames(3);
  EXPECT_EQ(app().screen(), screens::main);
  EXPECT_EQ(host().draw.loaded_pictures(), 1);
  EXPECT_EQ(host().draw.picture_name(app().mkamsp), "Baiati_La.png");
  EXPECT_EQ(app().mkamTonesp, kNoPicture);
}

TEST_F(PickerTest, WithoutAFamilyNoPictureAndNoTuning) {
  app().mkamSelect = "";  // as a song could leave it
  const int on_main = host().draw.loaded_pictures();
  enter_picker();
  EXPECT_EQ(host().draw.loaded_pictures(), on_main + 1) << "the background only";
  EXPECT_EQ(app().mkamSelectsp, kNoPicture);
  tap_root("Do");  // no family: mkam is not a maqam name, every key natural
  frames(3);
  EXPECT_EQ(app().mkam, "_Do");
  EXPECT_TRUE(lowered_keys().empty());
}

TEST_F(PickerTest, MaqamButtonNeedsTheArabicInterface) {
  app().lang = 1;
  tap_rect(layout::maqam_button);
  frames(1);
  EXPECT_EQ(app().screen(), screens::main);
  app().lang = 2;
  enter_picker();
  // The back button's picture follows the language; the English overlay is
  // invisible with Arabic.
  for (const auto& it : host().draw.last_frame()) {
    if (it.name == "mkam_back") {
      EXPECT_EQ(it.state, 1);
    }
    if (it.name == "mqm_name") {
      EXPECT_EQ(it.opacity, 0);
    }
  }
}

class SwitchTest : public MaqamTest {
 protected:
  // Re-enters the main screen; the first frame is the screen's frame 0.
  void reenter_main() {
    app().goto_screen(screens::mkamat);
    frames(1);
    app().goto_screen(screens::main);
    frames(1);
  }
};

TEST_F(SwitchTest, EntryRecognisesAtFrameOneAndAppliesAtFrameTwo) {
  app().mkam = "Rast_Do";
  app().mkamSelect = "Ajam";
  app().mkamTone = "";
  reenter_main();
  EXPECT_EQ(app().mkamSelect, "Ajam");
  EXPECT_FALSE(drew("Rast_Do.png"));
  frames(1);
  EXPECT_EQ(app().mkamSelect, "Rast");
  EXPECT_EQ(app().mkamTone, "Do");
  EXPECT_TRUE(lowered_keys().empty());
  frames(1);
  EXPECT_EQ(lowered_keys(), kRastDo);
  EXPECT_TRUE(drew("Rast_Do.png"));
  EXPECT_EQ(host().draw.loaded_pictures(), 1);
}

TEST_F(SwitchTest, OffMakesEveryKeyNaturalAndOnBringsTheMaqamBackWithinTwoFrames) {
  app().mkam = "Rast_Do";
  reenter_main();
  frames(2);
  ASSERT_EQ(lowered_keys(), kRastDo);

  tap_rect(layout::maqam_switch);
  EXPECT_EQ(app().mkamSTOP, 0);
  EXPECT_TRUE(lowered_keys().empty());
  for (int k = 0; k < kKeys; ++k) {
    EXPECT_EQ(app().keytone[k], 1);
    EXPECT_EQ(sound_pitch(k), 1) << k;
  }
  EXPECT_FALSE(drew("Rast_Do.png"));
  for (const auto& it : host().draw.last_frame()) {
    if (it.name == "mkam_switch") {
      EXPECT_EQ(it.state, 0);
    }
  }
  EXPECT_EQ(app().mkam, "Rast_Do") << "the name stays on the status line";

  // On again: lifted in this frame, recognised in the next, applied in the
  // one after.
  down(0, layout::maqam_switch.x + 5, layout::maqam_switch.y + 5);
  frames(1);
  up(0);
  frames(1);
  EXPECT_EQ(app().mkamSTOP, 1);
  EXPECT_TRUE(lowered_keys().empty());
  frames(2);
  EXPECT_EQ(lowered_keys(), kRastDo);
  EXPECT_EQ(sound_pitch(2), 0.9715318);
  EXPECT_TRUE(drew("Rast_Do.png"));
}

TEST_F(SwitchTest, TurningOffRightAfterEntryCancelsThePendingApply) {
  app().mkam = "Sekah_Fa";
  app().goto_screen(screens::mkamat);
  frames(1);
  app().goto_screen(screens::main);
  // Down in frame 0, lifted in frame 1, when the recognition runs too.
  down(0, layout::maqam_switch.x + 5, layout::maqam_switch.y + 5);
  frames(1);
  up(0);
  frames(4);
  EXPECT_EQ(app().mkamSTOP, 0);
  EXPECT_TRUE(lowered_keys().empty());
}

TEST_F(SwitchTest, AMissingScalePictureDrawsNothingButTheTuningHolds) {
  std::filesystem::remove(files_.path() / "Rast_Do.png");
  app().mkam = "Rast_Do";
  reenter_main();
  frames(2);
  EXPECT_EQ(lowered_keys(), kRastDo);
  EXPECT_EQ(app().mkamsp, kNoPicture);
  for (const auto& it : host().draw.last_frame())
    EXPECT_FALSE(it.x == layout::maqam_picture_x && it.y == layout::maqam_picture_y &&
                 it.name.find(".png") != std::string::npos)
        << it.name;
}

TEST_F(SwitchTest, UnrecognisedNameOrSwitchOffKeepsTheFlags) {
  for (const char* mkam : {"none", "Hijaz_Do", "Rast_Do"}) {
    SCOPED_TRACE(mkam);
    app().mkam = mkam;
    app().mkamSTOP = std::string(mkam) == "Rast_Do" ? 0 : 1;
    Mset_off(app());
    lower_key(app(), 3);
    lower_key(app(), 10);
    reenter_main();
    frames(6);
    EXPECT_EQ(lowered_keys(), (std::set<int>{3, 10}));
  }
}

}  // namespace
}  // namespace mk
