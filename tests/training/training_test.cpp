#include "notation/training_view.h"

#include "core/keyboard.h"
#include "notation/training_check.h"
#include "performance/player.h"
#include "rhythm/rhythm_catalogue.h"
#include "rhythm/rhythm_playback.h"
#include "tests/performance/perf_fixture.h"

namespace mk::test {
namespace {

namespace lt = layout::training;

constexpr float kWhiteY = 650;
float white_cx(int k) { return static_cast<float>(layout::white_x(k) + 40); }

class Training : public PerfTest {
 protected:
  // Opens the training screen with its button on the main screen, then
  // switches to `mode` with the mode controls when it is not by hand.
  void enter(int mode = 3) {
    const Rect b = layout::main_screen::kNav[6].r;
    tap(static_cast<float>(b.cx()), static_cast<float>(b.cy()));
    frames_until(screens::training);
    if (mode == 2) {
      tap(static_cast<float>(lt::kAuto.cx()), static_cast<float>(lt::kAuto.cy()));
      frames(1);
    }
    ASSERT_EQ(app().notat, mode);
  }
  std::vector<object200sndtraining*> notes() { return training_notes(app()); }
  object200sndtraining* first_note() {
    auto n = notes();
    return n.empty() ? nullptr : n.front();
  }
  // Runs frames until a note exists; returns it.
  object200sndtraining* until_note() {
    EXPECT_TRUE(frames_while_not([&] { return !notes().empty(); }));
    return first_note();
  }
  bool played(int k) { return !starts_of_key(k).empty(); }
};

// ---- entering and leaving ----

TEST_F(Training, AlwaysEntersByHandAndStopsThePerformance) {
  lay({{0, {100, 400}}}, 5);
  start_playback();
  enter(2);  // by the button (manual), then switched to automatic
  EXPECT_EQ(app().playing, 0);
  EXPECT_EQ(app().PKS, 0);
  tap(static_cast<float>(lt::kBack.cx()), static_cast<float>(lt::kBack.cy()));
  frames_until(screens::main);
  EXPECT_EQ(app().notat, 2);  // leaving keeps the mode
  enter(3);
}

TEST_F(Training, LeavingStopsThePlaybackAndTheRhythm) {
  enter();
  lay({{0, {100, 400}}}, 5);
  tap_at(layout::training_play);
  start_rhythm_sound(app());
  const SoundId r = rhythm_sound(app(), app().ekaaa);
  ASSERT_TRUE(host().sound.playing(r));
  tap(static_cast<float>(lt::kBack.cx()), static_cast<float>(lt::kBack.cy()));
  frames_until(screens::main);
  EXPECT_EQ(app().playing, 0);
  EXPECT_FALSE(host().sound.playing(r));
}

// ---- falling ----

struct FallCase {
  int speed;
  int steps;       // steps after which the note is still above the line
  double y_there;  // where it is then
};

class TrainingFall : public Training, public ::testing::WithParamInterface<FallCase> {};

TEST_P(TrainingFall, ANoteSoundsItsKeyOnPassingTheKeyboardsTop) {
  const FallCase c = GetParam();
  enter(2);
  app().spedmusic = c.speed;
  lay({{0, {100, 9000}}}, 20);
  tap_at(layout::training_play);
  host().sound.take_log();
  object200sndtraining* n = until_note();
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->x, lt::kLaneX[0]);
  EXPECT_FALSE(played(0));  // the player sounds nothing itself
  EXPECT_EQ(app().KeySub[0], 0);
  frames(c.steps);
  EXPECT_DOUBLE_EQ(n->y, c.y_there);
  EXPECT_FALSE(played(0));
  frames(1);
  EXPECT_TRUE(played(0));
  EXPECT_EQ(app().KeySub[0], 2);
  EXPECT_EQ(n->tr, 2);
}

// 2 units a frame at 100 %: from 111 to the line at 393 in 141 frames, past
// it in the next.
INSTANTIATE_TEST_SUITE_P(Speeds, TrainingFall,
                         ::testing::Values(FallCase{100, 141, 393}, FallCase{50, 282, 393},
                                           FallCase{200, 70, 391}));

struct LengthCase {
  double release_ms;  // press at 100 ms
  double after_frames;
  double length;
};

class TrainingLength : public Training, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(TrainingLength, TheBarShowsHowLongTheKeyIsHeld) {
  const LengthCase c = GetParam();
  enter(2);
  lay({{0, {100, c.release_ms}}}, 20);
  tap_at(layout::training_play);
  object200sndtraining* n = until_note();
  ASSERT_NE(n, nullptr);
  frames(static_cast<int>(c.after_frames));
  EXPECT_DOUBLE_EQ(n->lentgh, c.length);
}

INSTANTIATE_TEST_SUITE_P(Holds, TrainingLength,
                         ::testing::Values(LengthCase{9000, 130, 200},  // held long: at most 200
                                           LengthCase{105, 5, 18},      // released at once: 18
                                           LengthCase{9000, 50, 98}));  // still held: the distance fallen

TEST_F(Training, ASoundingNoteEndsWhenItsTopPassesTheLineAndFades) {
  enter(2);
  app().ToneType = 1;
  app().sadaa = 700;
  app().keytone[0] = 0.9715318;
  app().nagmteen = "Oud";
  app().InstroName_[0] = host().sound.sound("Oud0");
  app().ToneType_ = 1;
  lay({{0, {100, 400}}}, 20);
  tap_at(layout::training_play);
  object200sndtraining* n = until_note();
  ASSERT_NE(n, nullptr);
  host().sound.take_log();
  ASSERT_TRUE(frames_while_not([&] { return app().KeySub[0] == 2; }));
  EXPECT_TRUE(played(0));
  EXPECT_FALSE(calls("play", "Oud0").empty());
  EXPECT_DOUBLE_EQ(host().sound.pitch(app().InstroName[0]), 0.9715318);
  const double len = n->lentgh;
  ASSERT_GT(len, 18);
  // Sounding from y 395 on; ends once y - length passes 393: len / 2 frames
  // later.
  frames(static_cast<int>(len / 2) - 1);
  EXPECT_EQ(notes().size(), 1u);
  frames(1);
  EXPECT_TRUE(notes().empty());
  EXPECT_EQ(app().KeySub[0], 0);
  bool faded = false;
  for (const auto& call : host().sound.log())
    if (call.op == "gain" && call.name == "Piano0" && call.gain == 0 && call.fade_ms == 700) faded = true;
  EXPECT_TRUE(faded);
}

TEST_F(Training, NotesAreDrawnAsBarsOverTheKeyboardYellowThenRed) {
  enter(2);
  app().spedmusic = 150;
  lay({{17, {100, 9000}}}, 20);
  tap_at(layout::training_play);
  object200sndtraining* n = until_note();
  ASSERT_NE(n, nullptr);
  frames(40);
  auto bar = [&]() -> const headless::DrawItem* {
    const headless::DrawItem* found = nullptr;
    for (const auto& it : host().draw.last_frame())
      if (it.kind == headless::DrawItem::Kind::rect && it.x == static_cast<float>(lt::kLaneX[17] - 8) &&
          it.w == 26)
        found = &it;
    return found;
  };
  const headless::DrawItem* falling = bar();
  ASSERT_NE(falling, nullptr);
  EXPECT_FLOAT_EQ(falling->y + falling->h, static_cast<float>(n->y));
  EXPECT_FLOAT_EQ(falling->h, static_cast<float>(n->lentgh));
  const Color yellow = falling->color;
  EXPECT_TRUE(drew_text("150"));  // the speed
  ASSERT_TRUE(frames_while_not([&] { return n->tr == 2; }));
  const headless::DrawItem* sounding = bar();
  ASSERT_NE(sounding, nullptr);
  EXPECT_NE(sounding->color.g, yellow.g);
  EXPECT_GT(sounding->color.r, sounding->color.g);
}

// ---- by hand ----

class TrainingByHand : public Training {
 protected:
  // Plays the columns by hand; runs until the first note waits at the keyboard.
  void wait_for_first(const std::vector<Column>& cols) {
    enter(3);
    lay(cols, 10);
    tap_at(layout::training_play);
    host().sound.take_log();
    ASSERT_TRUE(frames_while_not([&] { return app().pouse == 1; }));
    frames(1);
  }
  // C1 at 100 ms and D1 at 3 s; runs until the C1 note waits at the keyboard.
  void wait_for_c1() { wait_for_first({{0, {100, 400}}, {1, {3000, 3300}}}); }
};

TEST_F(TrainingByHand, AnUntouchedNoteStopsAtTheKeyboardAndPausesTheSong) {
  wait_for_c1();
  object200sndtraining* n = first_note();
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->y, 393);
  EXPECT_EQ(app().playing, 0);
  EXPECT_EQ(app().PKS, 1);
  const double held = app().PousePlayTime;
  frames(100);
  EXPECT_EQ(n->y, 393);
  EXPECT_EQ(app().PousePlayTime, held);
  EXPECT_EQ(notes().size(), 1u);  // the player is held too
  EXPECT_FALSE(played(0));
}

TEST_F(TrainingByHand, OnlyTheWaitingKeySoundsAndGoesOn) {
  wait_for_c1();
  down(0, white_cx(1), kWhiteY);  // D1: wrong key
  frames(1);
  EXPECT_FALSE(played(1));
  EXPECT_EQ(app().KeySub[1], 0);
  EXPECT_EQ(app().pouse, 1);
  up(0);
  frames(1);
  const double held = app().PousePlayTime;
  down(0, white_cx(0), kWhiteY);  // C1
  frames(1);
  EXPECT_TRUE(played(0));
  EXPECT_EQ(app().playing, 1);
  EXPECT_EQ(app().pouse, 0);
  EXPECT_DOUBLE_EQ(app().starttime, now() - held);
  EXPECT_EQ(first_note()->tr, 2);
}

// Two notes waiting at one height: the older one (C1, made first) is the one
// to hit; E1 sounds only after it.
TEST_F(TrainingByHand, OfTwoNotesAtOneHeightTheOlderIsAwaited) {
  wait_for_first({{0, {100, 400}}, {2, {100, 400}}});
  ASSERT_EQ(notes().size(), 2u);
  ASSERT_EQ(notes()[0]->y, notes()[1]->y);
  tap(white_cx(2), kWhiteY);
  EXPECT_FALSE(played(2));
  EXPECT_EQ(app().pouse, 1);
  tap(white_cx(0), kWhiteY);
  EXPECT_TRUE(played(0));
  tap(white_cx(2), kWhiteY);
  EXPECT_TRUE(played(2));
}

// A computer key (or MIDI) is a finger: a key going down on the waiting
// note hits it; a key held from before, or a wrong one, is silent.
TEST_F(TrainingByHand, AHeldKeyHitsOnlyInTheFrameItGoesDown) {
  host().input.keys.press(KeySource::computer_keyboard, 0);  // held from before the wait
  wait_for_c1();
  EXPECT_FALSE(played(0));
  EXPECT_EQ(app().pouse, 1);
  host().input.keys.release(KeySource::computer_keyboard, 0);
  host().input.keys.press(KeySource::midi, 1, 0.7f);  // D1: wrong key
  frames(2);
  EXPECT_FALSE(played(1));
  EXPECT_EQ(app().pouse, 1);
  host().input.keys.press(KeySource::computer_keyboard, 0);
  frames(1);
  EXPECT_TRUE(played(0));
  EXPECT_EQ(app().playing, 1);
  EXPECT_EQ(first_note()->tr, 2);
}

TEST_F(TrainingByHand, AHitSoundsTheNoteWhereverItsBarIs) {
  enter(3);
  lay({{0, {100, 400}}}, 10);
  tap_at(layout::training_play);
  object200sndtraining* n = until_note();
  frames(30);
  host().sound.take_log();
  tap(white_cx(0), kWhiteY);
  EXPECT_TRUE(played(0));
  EXPECT_LT(n->y, 393);
  EXPECT_EQ(app().playing, 1);
}

struct FingerCase {
  const char* name;
  bool primary_held_before;  // finger 0 already down on C1 when the note waits
  bool second_finger;        // the fresh touch comes from finger 1
};

class TrainingFinger : public TrainingByHand, public ::testing::WithParamInterface<FingerCase> {};

TEST_P(TrainingFinger, OnlyAFreshTouchOfThePrimaryFingerCounts) {
  const FingerCase c = GetParam();
  enter(3);
  lay({{0, {100, 400}}}, 10);
  tap_at(layout::training_play);
  // Before the first note comes: the primary finger rests above the keys, or
  // is already down on C1.
  if (c.second_finger) down(0, 640, 200);
  if (c.primary_held_before) down(0, white_cx(0), kWhiteY);
  frames(1);
  ASSERT_TRUE(notes().empty());
  host().sound.take_log();
  ASSERT_TRUE(frames_while_not([&] { return app().pouse == 1; }));
  if (c.second_finger) down(1, white_cx(0), kWhiteY);
  frames(2);
  EXPECT_FALSE(played(0));
  EXPECT_EQ(app().pouse, 1);
  // A fresh touch of the primary finger counts.
  up(0);
  up(1);
  frames(1);
  down(0, white_cx(0), kWhiteY);
  frames(1);
  EXPECT_TRUE(played(0));
  EXPECT_EQ(app().pouse, 0);
}

INSTANTIATE_TEST_SUITE_P(Fingers, TrainingFinger,
                         ::testing::Values(FingerCase{"HeldFromBefore", true, false},
                                           FingerCase{"SecondFinger", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrainingByHand, OneTouchHitsOneNoteEvenWithTwoFingersOnTheKey) {
  enter(3);
  lay({{0, {100, 200, 600, 700}}}, 10);
  tap_at(layout::training_play);
  ASSERT_TRUE(frames_while_not([&] { return app().pouse == 1; }));
  ASSERT_EQ(notes().size(), 2u);
  down(0, white_cx(0), kWhiteY);
  down(1, white_cx(0) + 10, kWhiteY);
  frames(1);
  auto n = notes();
  EXPECT_EQ(n[0]->pass, 1);
  EXPECT_EQ(n[1]->pass, 0);
}

TEST_F(TrainingByHand, WithOnlySoundingNotesLeftTouchesAreSilent) {
  wait_for_c1();
  tap(white_cx(0), kWhiteY);
  ASSERT_EQ(first_note()->tr, 2);
  host().sound.take_log();
  tap(white_cx(2), kWhiteY);
  EXPECT_FALSE(played(2));
  // No notes at all: the keyboard plays.
  tap_at(layout::other_stop);
  ASSERT_TRUE(notes().empty());
  tap(white_cx(2), kWhiteY);
  EXPECT_TRUE(played(2));
}

TEST_F(TrainingByHand, TheWaitPausesTheRhythmAndTheHitResumesIt) {
  enter(3);
  lay({{0, {500, 800}}}, 10);
  tap_at(layout::training_play);
  start_rhythm_sound(app());
  const InstanceId rhythm = app().ssound_;
  ASSERT_NE(rhythm, kNoInstance);
  auto paused = [&] {
    for (const auto& i : host().sound.instances())
      if (i.id == rhythm) return i.paused;
    return false;
  };
  ASSERT_TRUE(frames_while_not([&] { return app().pouse == 1; }));
  EXPECT_TRUE(paused());
  tap(white_cx(0), kWhiteY);
  EXPECT_FALSE(paused());
}

TEST_F(TrainingByHand, NotesLeftAfterAStopWaitWithoutHoldingTheStoppedPlayer) {
  enter(3);
  lay({{0, {100, 400}}}, 10);
  tap_at(layout::training_play);
  until_note();
  tap_at(layout::training_play);  // stops; the note goes on falling
  ASSERT_EQ(app().playing, 0);
  ASSERT_TRUE(frames_while_not([&] { return first_note()->y == 393; }));
  frames(5);
  EXPECT_EQ(app().pouse, 0);
  EXPECT_EQ(first_note()->y, 393);
  // One touch starts the song again; the note still waiting holds it at
  // once, and hitting it lets it go on.
  tap_at(layout::training_play);
  EXPECT_EQ(app().PKS, 1);
  EXPECT_EQ(app().pouse, 1);
  tap(white_cx(0), kWhiteY);
  EXPECT_EQ(app().playing, 1);
  EXPECT_EQ(app().pouse, 0);
}

// ---- automatic, transport, speed and modes ----

TEST_F(Training, AutomaticModeLetsTheKeysPlayWhileNotesFall) {
  enter(2);
  lay({{0, {100, 400}}}, 10);
  tap_at(layout::training_play);
  until_note();
  host().sound.take_log();
  tap(white_cx(3), kWhiteY);
  EXPECT_TRUE(played(3));
  EXPECT_EQ(app().playing, 1);
}

TEST_F(Training, ThePlayControlLeavesTheNotesFallingTheStopControlRemovesThem) {
  enter(2);
  lay({{0, {100, 400}}, {1, {200, 500}}}, 10);
  tap_at(layout::training_play);
  ASSERT_TRUE(frames_while_not([&] { return notes().size() == 2; }));
  tap_at(layout::training_play);
  EXPECT_EQ(app().playing, 0);
  const double y = first_note()->y;
  frames(3);
  ASSERT_EQ(notes().size(), 2u);
  EXPECT_GT(first_note()->y, y);
  tap_at(layout::other_stop);
  EXPECT_TRUE(notes().empty());
  // A release after the clear finds no note.
  training_complete_note(app(), 0);
}

TEST_F(Training, TheMiddleStopAreaStopsTheSongAndLeavesTheNotes) {
  enter(2);
  lay({{0, {100, 400}}, {1, {200, 500}}}, 10);
  tap_at(layout::training_play);
  ASSERT_TRUE(frames_while_not([&] { return notes().size() == 2; }));
  tap(604 + 51, 348);  // outside the circle of 50 units: nothing
  EXPECT_EQ(app().playing, 1);
  tap(604 + 30, 348 + 30);
  EXPECT_EQ(app().playing, 0);
  EXPECT_EQ(notes().size(), 2u);
}

struct SpeedCase {
  bool up;
  int from;
  int frames;
  int expect;
};

class TrainingSpeed : public Training, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(TrainingSpeed, HoldingAControlMovesTheSpeedWithinItsBounds) {
  const SpeedCase c = GetParam();
  enter(2);
  lay({{0, {100, 400}}}, 10);
  tap_at(layout::training_play);
  app().spedmusic = c.from;
  const Rect b = c.up ? lt::kSpeedUp : lt::kSpeedDown;
  down(0, static_cast<float>(b.cx()), static_cast<float>(b.cy()));
  frames(c.frames);
  up(0);
  frames(1);
  EXPECT_EQ(app().spedmusic, c.expect);
  EXPECT_EQ(app().playing, 0);  // the press stopped the song
}

INSTANTIATE_TEST_SUITE_P(Holds, TrainingSpeed,
                         ::testing::Values(SpeedCase{true, 100, 300, 200}, SpeedCase{true, 100, 10, 110},
                                           SpeedCase{false, 100, 300, 5}, SpeedCase{false, 7, 1, 6}));

TEST_F(Training, AModeChangeRestartsTheScreenIdle) {
  enter(3);
  lay({{0, {100, 400}}}, 10);
  tap_at(layout::training_play);
  until_note();
  tap(static_cast<float>(lt::kAuto.cx()), static_cast<float>(lt::kAuto.cy()));
  frames(1);
  EXPECT_EQ(app().notat, 2);
  EXPECT_EQ(app().playing, 0);
  EXPECT_TRUE(notes().empty());
}

TEST_F(Training, OtherScreensIgnoreTheCheckOutsideTheByHandMode) {
  // On the main screen there are no notes: even with notat 3 a key sounds.
  app().notat = 3;
  host().sound.take_log();
  tap(white_cx(4), kWhiteY);
  EXPECT_TRUE(played(4));
  check_kkknotat3(app(), 99);  // out of range: nothing
  training_hand_note(app(), 0);  // no generator here: nothing
  EXPECT_TRUE(notes().empty());
}

}  // namespace
}  // namespace mk::test
