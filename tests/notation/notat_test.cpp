#include <gtest/gtest.h>

#include <map>

#include "instruments/voices.h"
#include "notation/notat_keyboard.h"
#include "notation/notat_screen.h"
#include "notation/smbl.h"
#include "platform/headless/draw.h"
#include "platform/headless/net.h"

#include "tests/notation/notat_fixture.h"

namespace mk::test {
namespace {

// Which staff point and picture each kind of key gets.
TEST(Smbl, PictureAndStaffPointFollowKeyRatioAndRegister) {
  struct Case {
    int key;
    double ratio;
    int note, state;
  } cases[] = {
      {0, 1, 0, 0},           // C1 natural, first set
      {2, 0.9715318, 2, 1},   // E1 quarter-flat
      {7, 1, 7, 0},           // C2 still first set
      {8, 1, 8, 4},           // D2 second set
      {14, 0.9715318, 14, 5}, // C3 quarter-flat, second set
      {15, 1, 0, 2},          // C#1 sharp on C1
      {16, 1, 1, 2},          // Eb1 written as a sharp on D1
      {16, 0.9715318, 1, 3},  // quarter-lowered Eb1
      {22, 1, 10, 2},         // F#2 on F2, first set
      {23, 1, 11, 6},         // G#2 on G2, second set
      {24, 0.9715318, 12, 7}, // Bb2 lowered, on A2
  };
  for (const Case& c : cases) {
    EXPECT_EQ(smbl_note(c.key), c.note) << "key " << c.key;
    EXPECT_EQ(smbl_state(c.key, c.ratio), c.state) << "key " << c.key;
  }
}

TEST(NotatKeyboard, KeyBoundsAreExclusive) {
  struct Case {
    float x, y;
    int key;
  } cases[] = {{45, 650, 0},  {3, 650, -1},  {45, 716, -1}, {45, 570, -1},
               {80, 500, 15}, {40, 500, -1}, {115, 500, -1}, {1240, 700, 14}};
  for (const Case& c : cases) EXPECT_EQ(notat_key_at(c.x, c.y), c.key) << c.x << "," << c.y;
}

TEST_F(NotatTest, EnteringSetsUpTheStaffAndTheReleaseTimeStaysAfterLeaving) {
  app().sadaa = 500;
  app().notatplay = 0;
  app().notatlist0 = {3};
  enter(2);
  EXPECT_EQ(app().notatplay, 1);
  EXPECT_TRUE(app().notatlist0.empty());
  EXPECT_EQ(app().sadaa, 1500);
  app().goto_screen(screens::main);
  frames(10);
  EXPECT_EQ(app().screen(), screens::main);
  EXPECT_EQ(app().sadaa, 1500);
}

TEST_F(NotatTest, CatalogueStampIsAskedOnlyWhileThereIsNone) {
  for (int lastmm : {0, 2}) {
    app().goto_screen(screens::main);
    frames(1);
    app().lastmm = lastmm;
    auto count = [&] {
      int n = 0;
      for (const auto& r : host().net.requests())
        if (r.path.find("lastmm") != std::string::npos) ++n;
      return n;
    };
    const int before = count();
    enter(2);
    EXPECT_EQ(count() - before, lastmm == 0 ? 1 : 0) << "lastmm " << lastmm;
  }
}

TEST_F(NotatTest, PlayWithoutSongPlaysNothing) {
  enter(2);
  press_play();
  frames(30);
  EXPECT_EQ(app().playing, 0);
  EXPECT_TRUE(symbols().empty());
}

// Symbols travel with the speed; at 50 % notes also sound at twice their times.
TEST_F(NotatTest, AutomaticModeSoundsWritesAndMovesWithTheSpeed) {
  struct Case {
    int speed;
    double step;
  } cases[] = {{100, 12}, {50, 6}, {8, 0}};
  for (const Case& c : cases) {
    lay({{0, {100, 400}}}, 3);
    enter(2);
    app().spedmusic = c.speed;
    press_play();
    ASSERT_EQ(app().playing, 1);
    const double start = app().starttime;
    ASSERT_TRUE(frames_while_not([&] { return !symbols().empty(); }, 400));
    const double due = 100 / (c.speed / 100.0);
    EXPECT_GT(app().now() - start, due) << c.speed;
    EXPECT_LE(app().now() - start, due + 17) << c.speed;
    EXPECT_EQ(app().KeySub[0], 2);
    EXPECT_EQ(app().cir, 0);
    ObjSmbl* s = symbols().front();
    EXPECT_EQ(s->x, layout::notation::kPointX);
    const double x0 = s->x;
    frames(1);
    EXPECT_EQ(x0 - s->x, c.step) << c.speed;
    const auto& log = host().sound.log();
    bool sounded = false;
    for (const auto& call : log) sounded |= call.op == "play" && call.name == "Piano0";
    EXPECT_TRUE(sounded);
    app().goto_screen(screens::main);
    frames(1);
  }
}

// Sustained notes end on this screen: a release of the song and the lift of
// a touched key fade the sound over the release time (1500 here). In the
// automatic mode a touched key writes its symbol too; in the manual mode a
// key that is not awaited writes none.
TEST_F(NotatTest, SustainedNotesFadeAndTouchedKeysWriteTheirSymbols) {
  auto faded = [&](const std::string& name) {
    for (const auto& c : host().sound.log())
      if (c.op == "gain" && c.name == name && c.gain == 0 && c.fade_ms == 1500) return true;
    return false;
  };
  app().snd = "Violin";
  give_intrument(app());
  lay({{3, {100, 300}}}, 3);
  enter(2);
  press_play();
  host().sound.take_log();
  frames(30);
  EXPECT_TRUE(faded("Violin3"));

  const size_t before = symbols().size();
  key_down(5);
  frames(1);
  ASSERT_EQ(symbols().size(), before + 1);
  EXPECT_EQ(symbols().back()->key, 5);
  up(0);
  frames(1);
  EXPECT_TRUE(faded("Violin5"));

  enter(3);
  key_down(6);
  frames(1);
  EXPECT_TRUE(symbols().empty());
  up(0);
  frames(1);
}

TEST_F(NotatTest, AutomaticSymbolsFadeOutPastTheReadingLine) {
  lay({{0, {100, 200}}}, 5);
  enter(2);
  press_play();
  ASSERT_TRUE(frames_while_not([&] { return !symbols().empty(); }, 100));
  const int serial = symbols().front()->serial;
  ASSERT_TRUE(frames_while_not([&] {
    ObjSmbl* s = find_smbl(app(), serial);
    return s && s->x < layout::notation::kReadingX;
  }, 200));
  frames(16);
  ASSERT_NE(find_smbl(app(), serial), nullptr);
  EXPECT_LT(find_smbl(app(), serial)->opacity, 0.1);
  frames(2);
  EXPECT_EQ(find_smbl(app(), serial), nullptr);
}

TEST_F(NotatTest, ManualModeWaitsAtTheReadingLineForTheRightKey) {
  lay({{0, {100, 300}}, {1, {400, 500}}}, 5);
  enter(3);
  press_play();
  ASSERT_EQ(app().playing, 1);
  ASSERT_TRUE(frames_while_not([&] { return app().notatplay == 0; }, 300));
  EXPECT_EQ(plays_of(0), 0);  // the song itself is silent
  ASSERT_EQ(app().notatlist0, (std::vector<int>{0, 1}));
  EXPECT_EQ(app().pouse, 1);
  EXPECT_EQ(app().playing, 0);
  const int c1 = app().notatlist1.front();
  const double held = app().PousePlayTime;
  const double x = find_smbl(app(), c1)->x;
  frames(20);
  EXPECT_EQ(find_smbl(app(), c1)->x, x);
  EXPECT_EQ(app().PousePlayTime, held);

  // D1 is not the head of the queue: nothing.
  key_down(1);
  frames(2);
  up(0);
  frames(2);
  EXPECT_EQ(plays_of(1), 0);
  EXPECT_EQ(app().notatplay, 0);
  EXPECT_EQ(app().notatlist0.size(), 2u);

  key_down(0);
  frames(1);
  EXPECT_EQ(plays_of(0), 1);
  EXPECT_EQ(find_smbl(app(), c1), nullptr);
  EXPECT_EQ(app().notatlist0, (std::vector<int>{1}));
  EXPECT_EQ(app().notatlist1.size(), 1u);
  EXPECT_EQ(app().notatplay, 1);
  EXPECT_EQ(app().playing, 1);
  EXPECT_EQ(app().pouse, 0);
  EXPECT_NEAR(app().now() - app().starttime, held, 1e-6);
  up(0);
  frames(1);
}

TEST_F(NotatTest, ManualModeHeldFingerConsumesOneOfTwoNotesOfTheSameKey) {
  lay({{0, {100, 150, 200, 250}}}, 2);
  enter(3);
  press_play();
  ASSERT_TRUE(frames_while_not([&] { return app().notatplay == 0; }, 300));
  ASSERT_EQ(app().notatlist0.size(), 2u);
  key_down(0);
  frames(1);
  EXPECT_EQ(app().notatlist0.size(), 1u);
  // Still held while the second symbol reaches the line: it waits.
  ASSERT_TRUE(frames_while_not([&] { return app().notatplay == 0; }, 100));
  frames(5);
  EXPECT_EQ(app().notatlist0.size(), 1u);
  EXPECT_EQ(plays_of(0), 1);
  up(0);
  frames(1);
  key_down(0);
  frames(1);
  EXPECT_TRUE(app().notatlist0.empty());
  EXPECT_EQ(plays_of(0), 2);
  up(0);
  frames(1);
}

// A computer or MIDI key held down is a finger held on its key: it takes the
// queued note as soon as its key is the head, and one hold takes one note.
TEST_F(NotatTest, ManualModeHeldKeyTakesTheHeadOnceWhileHeld) {
  lay({{0, {100, 150}}, {1, {300, 350, 400, 450}}}, 3);
  enter(3);
  host().input.keys.press(KeySource::midi, 1);  // D1 held from the start
  press_play();
  ASSERT_TRUE(frames_while_not([&] { return app().notatplay == 0; }, 300));
  ASSERT_EQ(app().notatlist0, (std::vector<int>{0, 1, 1}));
  EXPECT_EQ(plays_of(1), 0);  // not the head yet
  key_down(0);
  frames(1);
  up(0);
  frames(1);  // C1 taken: the held D1 is the head's key now
  EXPECT_EQ(plays_of(0), 1);
  EXPECT_EQ(plays_of(1), 1);
  EXPECT_EQ(app().notatlist0, (std::vector<int>{1}));
  ASSERT_TRUE(frames_while_not([&] { return app().notatplay == 0; }, 200));
  frames(5);
  EXPECT_EQ(app().notatlist0.size(), 1u);  // still the same hold: it waits
  host().input.keys.release(KeySource::midi, 1);
  frames(1);
  host().input.keys.press(KeySource::computer_keyboard, 1);
  frames(1);
  EXPECT_TRUE(app().notatlist0.empty());
  EXPECT_EQ(plays_of(1), 2);
  host().input.keys.release(KeySource::computer_keyboard, 1);
  frames(1);
}

// MouseNo may count past the device's three touch points; only real slots
// are read and the keyboard keeps working.
TEST_F(NotatTest, TouchSlotCountNeverReadsPastTheTouchPoints) {
  enter(2);
  app().MouseNo = 50;
  key_down(4, 2);
  frames(1);
  EXPECT_EQ(plays_of(4), 1);
  up(2);
  frames(2);
  EXPECT_EQ(app().MouseNo, 50);  // one up for the press, one down for the lift
}

TEST_F(NotatTest, PlayWhilePlayingStopsAndTheNextStartHasAnEmptyStaff) {
  lay({{0, {100, 200}}, {2, {150, 250}}}, 5);
  enter(2);
  press_play();
  ASSERT_TRUE(frames_while_not([&] { return symbols().size() == 2; }, 100));
  press_play();
  EXPECT_EQ(app().playing, 0);
  EXPECT_EQ(app().PKS, 0);
  press_play();
  EXPECT_EQ(app().playing, 1);
  EXPECT_TRUE(symbols().empty());
  EXPECT_EQ(app().SingleKeyCount[0], 0);
}

TEST_F(NotatTest, ModeControlRestartsTheScreenIdle) {
  lay({{0, {100, 200}}}, 5);
  enter(2);
  press_play();
  ASSERT_TRUE(frames_while_not([&] { return !symbols().empty(); }, 100));
  // The screen's object is marked with a timer it never uses: a new object
  // starts with none armed (its address may be the freed one's).
  constexpr int kMark = Object::kTimers - 1;
  app().rt.find<main_draw_notat>()->set_timer(kMark, 1000000);
  tap_rect(layout::notation::kManual);
  EXPECT_EQ(app().notat1, 3);
  EXPECT_EQ(app().notat, 2);  // the training screen's mode is not touched
  ASSERT_NE(app().rt.find<main_draw_notat>(), nullptr);
  EXPECT_FALSE(app().rt.find<main_draw_notat>()->timer_armed(kMark));
  EXPECT_EQ(app().playing, 0);
  EXPECT_TRUE(symbols().empty());
}

TEST_F(NotatTest, StopAndLeavingEmptyTheStaffAndTheQueue) {
  for (bool leave : {false, true}) {
    lay({{0, {100, 300}}}, 5);
    enter(3);
    press_play();
    ASSERT_TRUE(frames_while_not([&] { return app().notatplay == 0; }, 300));
    if (leave) {
      app().goto_screen(screens::main);
      frames(1);
    } else {
      tap_rect(layout::notation::kStop);
      EXPECT_TRUE(symbols().empty());
    }
    EXPECT_TRUE(app().notatlist0.empty());
    EXPECT_TRUE(app().notatlist1.empty());
    EXPECT_EQ(app().playing, 0);
    EXPECT_EQ(app().pouse, 0);
  }
}

TEST_F(NotatTest, TheSongEndsAtItsLengthOverTheSpeed) {
  lay({{0, {100, 200}}}, 1);
  enter(2);
  app().spedmusic = 50;
  press_play();
  const double start = app().starttime;
  ASSERT_TRUE(frames_while_not([&] { return app().playing == 0; }, 400));
  EXPECT_GT(app().now() - start, 2000);
  EXPECT_LE(app().now() - start, 2000 + 17);
}

// The player writes a lowered Eb1 as a quarter-lowered sharp on the D1 point.
TEST_F(NotatTest, PlayedSymbolCarriesTheKeysTuning) {
  lay({{16, {100, 200}}}, 5);
  app().keytone[16] = 0.9715318;
  enter(2);
  press_play();
  ASSERT_TRUE(frames_while_not([&] { return !symbols().empty(); }, 100));
  EXPECT_EQ(symbols().front()->state, 3);
  EXPECT_EQ(symbols().front()->y, layout::notation::point_y(1));
}

TEST_F(NotatTest, ScalePictureIsLoadedAndTheWaitingPauseBlinks) {
  app().mkamSelect = "Ajam";
  app().mkamTone = "Do";
  app().mkamSTOP = 1;
  lay({{0, {100, 300}}}, 5);
  enter(3);
  // The scale pictures are rendered with the artwork; without it none loads.
  const bool shipped = storage().app_file_exists("Ajam_Do.png");
  if (shipped) {
    ASSERT_NE(app().mkamsp, kNoPicture);
    EXPECT_EQ(host().draw.picture_name(app().mkamsp), "Ajam_Do.png");
  }
  press_play();
  ASSERT_TRUE(frames_while_not([&] { return app().pouse == 1; }, 300));
  bool dark = false, lit = false;
  for (int i = 0; i < 60; ++i) {
    frames(1);
    dark |= app().PuKP == 0;
    lit |= app().PuKP == 1;
  }
  EXPECT_TRUE(dark && lit);
  bool drawn = false;
  for (const auto& item : host().draw.last_frame()) drawn |= item.name == "Ajam_Do.png";
  EXPECT_EQ(drawn, shipped);
}

TEST_F(NotatTest, SpeedButtonsStopTheSongAndMoveTheSpeedWhileHeld) {
  struct Case {
    const Rect* area;
    int from, held, to;
  } cases[] = {{&layout::notation::kStaffSpeedUp, 100, 10, 110},
               {&layout::notation::kStaffSpeedDown, 100, 10, 90},
               {&layout::notation::kStaffSpeedDown, 6, 10, 5}};
  for (const Case& c : cases) {
    lay({{0, {100, 200}}}, 5);
    enter(2);
    app().spedmusic = c.from;
    press_play();
    ASSERT_EQ(app().playing, 1);
    down(0, static_cast<float>(c.area->cx()), static_cast<float>(c.area->cy()));
    frames(c.held);
    up(0);
    frames(1);
    EXPECT_EQ(app().playing, 0);
    EXPECT_EQ(app().spedmusic, c.to) << c.from;
  }
}

TEST_F(NotatTest, NotesOutsideTheStaffStandOnLedgerLinesThatTravelWithThem) {
  enter(2);
  // C1 below the staff, A2, B2 and C3 above it, E1 and F2 on it; a black key
  // on its white note (Bb2 on A2).
  for (int k : {0, 12, 13, 14, 2, 10, 24}) make_smbl(app(), k);
  frames(1);
  // The ledger strokes drawn beside each symbol, by height.
  std::map<int, int> strokes;
  for (const auto& item : host().draw.last_frame())
    if (item.kind == headless::DrawItem::Kind::rect && item.h < 3 && item.w > 30 && item.w < 50)
      ++strokes[static_cast<int>(std::lround(item.y + item.h / 2))];
  const auto at = [](int n) { return static_cast<int>(std::lround(layout::notation::point_y(n))); };
  EXPECT_EQ(strokes[at(0)], 1) << "C1";
  EXPECT_EQ(strokes[at(12)], 4) << "A2, B2, C3 and Bb2 above the first ledger line";
  EXPECT_EQ(strokes[at(14)], 1) << "C3";
  EXPECT_EQ(strokes.size(), 3u) << "notes on the staff have none";
  EXPECT_EQ(ledger_notes(1), std::vector<int>{}) << "D1 hangs below the staff";
  EXPECT_EQ(ledger_notes(11), std::vector<int>{}) << "G2 sits on it";
  // They travel with the symbol.
  const float before = symbols().front()->x;
  frames(3);
  for (const auto& item : host().draw.last_frame()) {
    if (item.kind == headless::DrawItem::Kind::rect && std::lround(item.y + item.h / 2) == at(0)) {
      EXPECT_LE(item.x + item.w / 2, before);
    }
  }
}

TEST_F(NotatTest, MainScreenButtonOpensTheView) {
  const Rect& r = layout::main_screen::kNav[4].r;
  tap_rect(r);
  frames(1);
  EXPECT_EQ(app().screen(), screens::notat);
}

}  // namespace
}  // namespace mk::test
