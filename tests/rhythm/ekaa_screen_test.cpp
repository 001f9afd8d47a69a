// The rhythm picker screen on the headless app.
#include <gtest/gtest.h>

#include "core/layout.h"
#include "core/main_screen.h"
#include "core/settings.h"
#include "platform/ini.h"
#include "rhythm/ekaa_screen.h"
#include "rhythm/rhythm_catalogue.h"
#include "rhythm/rhythm_playback.h"
#include "tests/support/app_fixture.h"

namespace mk::test {
namespace {

namespace rp = layout::rhythm_picker;

class EkaaScreen : public AppTest {
 protected:
  void SetUp() override {
    start_to_main();
    app().lang = 1;
    const Rect b = layout::main_screen::kGotoEkaa.r;
    tap(static_cast<float>(b.cx()), static_cast<float>(b.cy()));
    frames(1);
    ASSERT_EQ(app().screen(), screens::ekaa);
  }
  ekaat_o& ctl() { return *host().runtime().find<ekaat_o>(); }
  void tap_rect(const Rect& r) { tap(static_cast<float>(r.cx()), static_cast<float>(r.cy())); }
  void tap_cell(int q) { tap_rect(rp::cell(q)); }
  bool playing(int number) { return app().sound().playing(app().sound().sound(rhythm_resource_name(number))); }
  int copies(int number) {
    const SoundId r = app().sound().sound(rhythm_resource_name(number));
    int n = 0;
    for (const auto& i : host().sound.instances()) n += i.sound == r ? 1 : 0;
    return n;
  }
};

TEST_F(EkaaScreen, CellsStartTheirPagesRhythms) {
  struct Case {
    int page, q, number;
    const char* english;
  };
  for (const Case& c : {Case{1, 0, 377, "Shaaby1"}, Case{3, 0, 437, "Ktkfty"}, Case{4, 29, 496, "Amazigi"},
                        Case{2, 5, 412, "Balady"}}) {
    app().eqaatpg = c.page;
    tap_cell(c.q);
    EXPECT_EQ(app().ekaaa, c.number) << c.page << " " << c.q;
    EXPECT_TRUE(playing(c.number));
    EXPECT_EQ(rhythm_name(c.number - 377, 1), c.english);
  }
  // The two cells after 29 are inert, also with a slot chosen (touched
  // above the quick-slot row, which covers most of them).
  tap_rect(rp::slot(0));
  ASSERT_EQ(ctl().sele(), 0);
  for (int q : {30, 31}) {
    ASSERT_EQ(ekaa_cell_at(static_cast<float>(rp::cell(q).cx()), 618), q);
    tap(static_cast<float>(rp::cell(q).cx()), 618);
    EXPECT_EQ(app().ekaaa, 412);
  }
  EXPECT_EQ(ctl().sele(), 0);
  EXPECT_EQ(ekaa_cell_at(100, 120), -1);  // on a cell's edge
}

TEST_F(EkaaScreen, AChosenSlotTakesTheNextRhythmTouched) {
  tap_rect(rp::slot(2));
  EXPECT_EQ(ctl().sele(), 2);
  tap_cell(2);
  EXPECT_EQ(app().sel_ekaaa[2], 2);
  EXPECT_EQ(ctl().labels()[2], "Sharqy");
  EXPECT_EQ(ctl().sele(), -1);
  EXPECT_TRUE(playing(379));
  IniFile ini(storage(), kSettingsFile);
  EXPECT_EQ(ini.read_real("ekaaa", "sel2", -1), 2.0);
  // Choosing a slot and touching it again chooses none: a rhythm then
  // changes no slot.
  tap_rect(rp::slot(1));
  tap_rect(rp::slot(1));
  EXPECT_EQ(ctl().sele(), -1);
  const auto before = app().sel_ekaaa;
  tap_cell(7);
  EXPECT_EQ(app().sel_ekaaa, before);
}

TEST_F(EkaaScreen, PagesWrapRoundBothWays) {
  EXPECT_EQ(app().eqaatpg, 1);
  tap_rect(rp::kPrev);
  EXPECT_EQ(app().eqaatpg, 4);
  tap_rect(rp::kNext);
  EXPECT_EQ(app().eqaatpg, 1);
  for (int p : {2, 3, 4, 1}) {
    tap_rect(rp::kNext);
    EXPECT_EQ(app().eqaatpg, p);
  }
}

TEST_F(EkaaScreen, LeftRunningRhythmIsStoppedByTheMainStopControl) {
  tap_cell(15);
  ASSERT_TRUE(playing(392));
  tap_rect(rp::kBack);
  frames(1);
  ASSERT_EQ(app().screen(), screens::main);
  EXPECT_EQ(app().ekaaaSTOP, 1);
  EXPECT_TRUE(playing(392));  // it keeps looping on the main screen
  // The slot holding index 15 is lit on entry.
  EXPECT_EQ(host().runtime().find<main_draw>()->rhythm_highlight(), 2);
  tap(layout::main_stop.x, layout::main_stop.y);
  EXPECT_FALSE(playing(392));
  EXPECT_EQ(app().ekaaaSTOP, 0);
}

TEST_F(EkaaScreen, ToggleStartsAndStopsTheCurrentRhythm) {
  app().ekaaa = -1;
  tap_rect(rp::kToggle);
  EXPECT_EQ(app().ekaaaSTOP, 0);
  app().ekaaa = 380;
  tap_rect(rp::kToggle);
  EXPECT_EQ(app().ekaaaSTOP, 1);
  EXPECT_TRUE(playing(380));
  tap_rect(rp::kToggle);
  EXPECT_EQ(app().ekaaaSTOP, 0);
  EXPECT_FALSE(playing(380));
  tap_cell(0);
  tap_rect(rp::kStopAll);
  EXPECT_FALSE(playing(377));
}

// One rhythm never sounds twice: started by a cell, the toggle stops it;
// left looping from a main-screen quick slot, the toggle starts it afresh.
TEST_F(EkaaScreen, TheToggleNeverStartsASecondCopy) {
  tap_cell(0);
  EXPECT_EQ(copies(377), 1);
  EXPECT_EQ(app().ekaaaSTOP, 1);
  tap_rect(rp::kToggle);
  EXPECT_EQ(copies(377), 0);
  EXPECT_EQ(app().ekaaaSTOP, 0);
  start_rhythm(app(), 3, true);
  tap_rect(rp::kToggle);
  EXPECT_EQ(copies(380), 1);
  EXPECT_EQ(app().ekaaaSTOP, 1);
}

// Quick slot 0 covers the right end of cell 29: a touch there chooses the
// slot and starts nothing; left of the slot the cell answers.
TEST_F(EkaaScreen, ATouchOnAQuickSlotIsTheSlotsAlone) {
  app().ekaaa = -1;
  ASSERT_EQ(ekaa_cell_at(620, 650), 29);
  tap(620, 650);
  EXPECT_EQ(ctl().sele(), 0);
  EXPECT_EQ(app().ekaaa, -1);
  EXPECT_EQ(copies(377 + 29), 0);
  tap(static_cast<float>(rp::cell(29).x + 20), 650);
  EXPECT_EQ(app().ekaaa, 377 + 29);
  EXPECT_EQ(app().sel_ekaaa[0], 29);
  EXPECT_EQ(ctl().sele(), -1);
}

}  // namespace
}  // namespace mk::test
