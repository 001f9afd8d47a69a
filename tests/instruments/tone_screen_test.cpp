#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/layout.h"
#include "core/settings.h"
#include "instruments/tone_screen.h"
#include "instruments/voices.h"
#include "performance/grid.h"
#include "performance/player.h"
#include "platform/ini.h"
#include "tests/support/app_fixture.h"

namespace mk {
namespace {

namespace ip = layout::instrument_picker;

constexpr double kFrameMs = 1000.0 / 60;

class ToneScreen : public test::AppTest {
 protected:
  void SetUp() override {
    start_to_main();
    open_tone();
  }
  void open_tone() {
    app().goto_screen(screens::tone);
    frames(1);
    ASSERT_EQ(app().screen(), screens::tone);
  }
  // A finger goes down on button p (the press frame runs).
  void press_button(int p, int touch = 0) {
    const Rect r = ip::button(p);
    down(touch, static_cast<float>(r.cx()), static_cast<float>(r.cy()));
    frames(1);
  }
  void lift(int touch = 0) {
    up(touch);
    frames(1);
  }
  void tap_rect(const Rect& r, int touch = 0) { tap(static_cast<float>(r.cx()), static_cast<float>(r.cy()), touch); }
  tone_draw& td() { return *app().rt.find<tone_draw>(); }

  // The logged calls on one sound, as "op" or "op fade<ms>" / "play loop".
  std::vector<std::string> calls_on(const std::string& name) {
    std::vector<std::string> out;
    for (const auto& c : host().sound.log()) {
      if (c.name != name) continue;
      std::string s = c.op;
      if (c.op == "play" && c.loop) s += " loop";
      if (c.op == "gain") s += c.fade_ms > 0 ? " fade" + std::to_string(static_cast<int>(c.fade_ms)) : " " + std::to_string(c.gain).substr(0, 4);
      out.push_back(s);
    }
    return out;
  }
};

// The main choice switches the second voice off; with nagmteenflag the
// press is the second voice and the main voice keeps its table and flags.
TEST_F(ToneScreen, APressChoosesTheVoiceBeingChosen) {
  struct Case {
    int flag, position;
    const char *snd, *nagmteen, *main_prefix, *second_prefix;
    int type, type_;
  } cases[] = {
      {0, 1, "Gitar", "", "Gitar", "Violin", 0, 1},
      {1, 7, "Piano", "Nay", "Piano", "FLUT", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    app().snd = "Piano";
    give_intrument(app());
    app().nagmteen = "Violin";
    give_intrument1(app());
    app().nagmteenflag = c.flag;
    press_button(c.position);
    lift();
    EXPECT_EQ(app().snd, c.snd);
    EXPECT_EQ(app().nagmteen, c.nagmteen);
    EXPECT_EQ(app().sound().name(app().InstroName[5]), std::string(c.main_prefix) + "5");
    EXPECT_EQ(app().sound().name(app().InstroName_[5]), std::string(c.second_prefix) + "5");
    EXPECT_EQ(app().ToneType, c.type);
    EXPECT_EQ(app().ToneRepeat, c.type);
    EXPECT_EQ(app().ToneType_, c.type_);
    EXPECT_EQ(app().ToneRepeat_, c.type_);
  }
}

// A sustained row previews looping from the frame after the press until the
// finger lifts anywhere, then fades over sadaa, chosen for either voice; a
// plucked row plays once.
TEST_F(ToneScreen, PreviewLoopsUntilTheLiftOrPlaysOnce) {
  struct Case {
    int position, second;
    const char* preview;
    std::vector<std::string> on_press, on_lift;
    int toneid;
  } cases[] = {
      {8, 0, "Violin1", {"stop", "gain 0.80", "play loop"}, {"gain 0.80", "gain fade500"}, 8},
      {0, 0, "Piano1", {"stop", "gain 0.80", "play"}, {}, -1},
      {12, 1, "Rababa1", {"stop", "gain 0.80", "play loop"}, {"gain 0.80", "gain fade500"}, 12},
  };
  app().sadaa = 500;
  app().S_vol = 0.8;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.preview);
    app().nagmteenflag = c.second;
    press_button(c.position);
    for (const std::string& call : calls_on(c.preview)) EXPECT_NE(call.substr(0, 4), "play");  // one frame later
    EXPECT_EQ(app().toneid, c.toneid);
    host().sound.take_log();
    frames(1);
    EXPECT_EQ(calls_on(c.preview), c.on_press);
    frames(3);
    host().sound.take_log();
    lift();
    EXPECT_EQ(calls_on(c.preview), c.on_lift);
    EXPECT_EQ(app().toneid, -1);
  }
}

// During a playback no preview sounds and the playback goes on at the
// recorded times, whatever the playback speed.
TEST_F(ToneScreen, APlaybackGoesOnWithoutPreviews) {
  app().goto_screen(screens::main);
  frames(1);
  grid_clear(app());
  grid_ensure_row(app(), 2);
  app().PlayArray[0][0] = 1000;
  app().PlayArray[1][0] = 1200;
  app().MaxRow = 3;
  app().music_time = 2;
  app().spedmusic = 50;
  tap(static_cast<float>(layout::main_play.x), static_cast<float>(layout::main_play.y));
  ASSERT_EQ(app().playing, 1);
  const double start = app().starttime;
  open_tone();
  host().sound.take_log();
  press_button(8);
  frames(2);
  lift();
  for (const std::string& call : calls_on("Violin1")) EXPECT_EQ(call, "pitch");  // the choice, no preview
  EXPECT_EQ(app().snd, "Violin");
  while (app().playing == 1 && app().now() - start < 3000) frames(1);
  std::vector<double> starts;
  for (const auto& c : host().sound.log())
    if (c.op == "play" && c.name == "Violin0") starts.push_back(c.time_ms - start);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_GT(starts[0], 1000);
  EXPECT_LE(starts[0], 1000 + kFrameMs + 1);
  EXPECT_EQ(app().playing, 0);
}

TEST_F(ToneScreen, ASelectedSlotTakesTheNextInstrument) {
  tap_rect(ip::slot(2));
  EXPECT_EQ(td().selected(), 2);
  press_button(12);
  lift();
  EXPECT_EQ(app().sel_tone[2], 12);
  EXPECT_EQ(td().selected(), tone_draw::kNone);
  EXPECT_EQ(td().labels()[2], instrument_at(12)->arabic);
  EXPECT_EQ(app().snd, "Rababa");
  {
    IniFile ini(storage(), kSettingsFile);
    EXPECT_EQ(ini.read_real("tone", "sel2", -1), 12);
  }
  // A press on the selected slot deselects it; with none selected a button
  // changes no slot.
  tap_rect(ip::slot(1));
  tap_rect(ip::slot(1));
  EXPECT_EQ(td().selected(), tone_draw::kNone);
  press_button(4);
  lift();
  EXPECT_EQ((std::array<int, 4>{0, 1, 12, 3}), app().sel_tone);
  EXPECT_EQ(app().snd, "Bazaq");
  // A slot press is only a slot press.
  tap_rect(ip::slot(0));
  EXPECT_EQ(app().snd, "Bazaq");
  EXPECT_EQ(td().selected(), 0);
}

TEST_F(ToneScreen, ButtonsShowTheirLanguagePicture) {
  for (int lang : {1, 2}) {
    app().lang = lang;
    frames(1);
    int shown = 0;
    for (const auto& it : host().draw.last_frame())
      if (it.name.rfind("inst_", 0) == 0) {
        EXPECT_EQ(it.state, lang == 2 ? 1 : 0) << it.name;
        ++shown;
      }
    EXPECT_EQ(shown, kInstruments);
  }
}

// A finger held on C1 while another opens the picker lifts onto the back
// control unseen: the picker stays open until a touch made there.
TEST_F(ToneScreen, AFingerFromTheMainScreenDoesNotLiftOnTheBackControl) {
  app().goto_screen(screens::main);
  frames(1);
  ASSERT_TRUE(ip::kBack.contains(45, 650));
  down(0, 45, 650);
  frames(1);
  const Rect go = layout::main_screen::kGotoTone.r;
  tap(static_cast<float>(go.cx()), static_cast<float>(go.cy()), 1);
  frames(1);
  ASSERT_EQ(app().screen(), screens::tone);
  lift(0);
  frames(2);
  EXPECT_EQ(app().screen(), screens::tone);
  tap_rect(ip::kBack);
  frames(1);
  EXPECT_EQ(app().screen(), screens::main);
}

// Leaving: one frame after the lift on the back control every preview is
// stopped and the main screen opens; the background goes with the screen.
TEST_F(ToneScreen, LeavingStopsThePreviews) {
  const int pictures_on_main = [&] {
    app().goto_screen(screens::main);
    frames(1);
    return host().draw.loaded_pictures();
  }();
  open_tone();
  press_button(8);
  press_button(5, 1);
  frames(1);
  const SoundId violin = app().sound().sound("Violin1");
  const SoundId strings = app().sound().sound("Watariat1");
  ASSERT_TRUE(app().sound().playing(violin));
  ASSERT_TRUE(app().sound().playing(strings));
  lift(1);
  lift(0);
  tap_rect(ip::kBack, 2);
  EXPECT_EQ(app().screen(), screens::tone);
  EXPECT_TRUE(app().sound().playing(violin));  // fading, not yet stopped
  frames(1);
  EXPECT_FALSE(app().sound().playing(violin));
  EXPECT_FALSE(app().sound().playing(strings));
  EXPECT_EQ(app().screen(), screens::main);
  EXPECT_EQ(host().draw.loaded_pictures(), pictures_on_main);
}

}  // namespace
}  // namespace mk
