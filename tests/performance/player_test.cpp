#include "performance/player.h"

#include <map>

#include "core/keyboard.h"
#include "instruments/voices.h"
#include "performance/pause.h"
#include "rhythm/rhythm_catalogue.h"
#include "tests/performance/perf_fixture.h"
#include "tuning/tuning.h"

namespace mk::test {
namespace {

using Player = PerfTest;

constexpr float kKey0X = 44, kWhiteY = 650;

TEST_F(Player, FreshGridStartsNothing) {
  host().sound.take_log();
  tap_at(layout::main_play);
  EXPECT_EQ(app().playing, 0);
  EXPECT_EQ(app().PKS, 0);
  frames(30);
  for (int k = 0; k < kKeys; ++k) EXPECT_TRUE(starts_of_key(k).empty());
}

struct SpeedCase {
  int speed;
  double note_ms;  // when the note at 1000 recorded ms sounds
  double end_ms;   // when the 3 s performance ends
};

class PlayerSpeed : public PerfTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(PlayerSpeed, RecordedTimesStretchWithTheSpeed) {
  const SpeedCase c = GetParam();
  lay({{0, {1000, 1200}}}, 3);
  app().spedmusic = c.speed;
  host().sound.take_log();
  const double start = start_playback();
  ASSERT_TRUE(frames_while_not([&] { return app().PKS == 0; }));
  const double end = now() - start;
  auto plays = starts_of_key(0);
  ASSERT_EQ(plays.size(), 1u);
  // Due when the elapsed time passes the recorded time / speed: the first
  // frame after it.
  EXPECT_GT(plays[0] - start, c.note_ms);
  EXPECT_LE(plays[0] - start, c.note_ms + kFrameMs + 1);
  EXPECT_GT(end, c.end_ms);
  EXPECT_LE(end, c.end_ms + kFrameMs + 1);
  EXPECT_EQ(app().playing, 0);
  EXPECT_EQ(app().t, 0);
}

INSTANTIATE_TEST_SUITE_P(Speeds, PlayerSpeed,
                         ::testing::Values(SpeedCase{50, 2000, 6000}, SpeedCase{100, 1000, 3000},
                                           SpeedCase{150, 1000 / 1.5, 2000}));

TEST_F(Player, PressesSoundAndReleasesFadeThroughTheKeyboardsVoices) {
  app().ToneType = 1;
  app().sadaa = 400;
  lay({{3, {500, 900}}, {20, {600, 700}}}, 2);
  host().sound.take_log();
  start_playback();
  ASSERT_TRUE(frames_while_not([&] { return app().KeySub[3] == 2; }));
  EXPECT_EQ(app().cir, 3);
  EXPECT_EQ(app().keynum, 1);
  ASSERT_TRUE(frames_while_not([&] { return app().KeySub[20] == 2; }));
  EXPECT_EQ(app().cir, 20);
  EXPECT_EQ(app().keynum, 2);
  ASSERT_TRUE(frames_while_not([&] { return app().KeySub[20] == 0; }));
  bool faded = false;
  for (const auto& call : host().sound.log())
    if (call.op == "gain" && call.name == "Piano20" && call.fade_ms == 400 && call.gain == 0) faded = true;
  EXPECT_TRUE(faded);
  EXPECT_EQ(app().KeySub[3], 2);
}

// A press and its release 5 ms apart both fire, the release one frame later.
TEST_F(Player, ReleaseDueWithItsPressFiresOneFrameLater) {
  lay({{0, {1000, 1005}}}, 2);
  start_playback();
  ASSERT_TRUE(frames_while_not([&] { return app().KeySub[0] == 2; }));
  EXPECT_EQ(app().SingleKeyCount[0], 1);
  frames(1);
  EXPECT_EQ(app().KeySub[0], 0);
  EXPECT_EQ(app().SingleKeyCount[0], 2);
}

TEST_F(Player, PlayTouchDuringARecordingPlaysItBackAtOnce) {
  tap_at(layout::main_record);
  const double rec_start = app().starttime;
  frames(20);
  tap(kKey0X, kWhiteY);
  const double pressed = grid_cell(app(), 0, 0);
  frames(20);
  host().sound.take_log();
  down(0, layout::main_play.x, layout::main_play.y);
  frames(1);
  up(0);
  EXPECT_EQ(app().record, 0);
  EXPECT_EQ(app().playing, 1);
  EXPECT_EQ(app().PKS, 1);
  EXPECT_DOUBLE_EQ(app().music_time, (now() - rec_start) / 1000);
  const double start = app().starttime;
  ASSERT_TRUE(frames_while_not([&] { return !starts_of_key(0).empty(); }));
  EXPECT_GT(starts_of_key(0)[0] - start, pressed);
  EXPECT_LE(starts_of_key(0)[0] - start, pressed + kFrameMs + 1);
}

TEST_F(Player, PlayTouchWhilePlayingOrPausedStops) {
  lay({{0, {1000, 1500}}}, 4);
  start_playback();
  frames(10);
  tap_at(layout::main_play);
  EXPECT_EQ(app().playing, 0);
  EXPECT_EQ(app().PKS, 0);

  start_playback();
  frames(10);
  tap_at(layout::main_pause);
  ASSERT_EQ(app().pouse, 1);
  tap_at(layout::main_play);
  EXPECT_EQ(app().pouse, 0);
  EXPECT_EQ(app().playing, 0);
  EXPECT_EQ(app().PKS, 0);
}

TEST_F(Player, StartFromTheBeginningLeavesARecordingOpen) {
  lay({{0, {1000, 1500}}}, 4);
  start_playback();
  play_until(1100);
  EXPECT_EQ(app().SingleKeyCount[0], 1);
  play_from_start(app());  // a playback is on: it stops
  EXPECT_EQ(app().PKS, 0);
  play_from_start(app());
  EXPECT_EQ(app().playing, 1);
  EXPECT_EQ(app().SingleKeyCount[0], 0);
  EXPECT_EQ(app().starttime, now());

  stop_key(app());
  app().record = 1;
  play_from_start(app());
  EXPECT_EQ(app().record, 1);
}

TEST_F(Player, EndOfThePerformanceStopsTheRhythm) {
  app().ekaaa = 377 + 2;
  lay({{0, {100, 200}}}, 1);
  start_playback();
  host().sound.take_log();
  ASSERT_TRUE(frames_while_not([&] { return app().PKS == 0; }));
  EXPECT_EQ(calls("stop", rhythm_resource_name(377 + 2)).size(), 1u);
}

// music_time 0: no bar is drawn (nothing to divide by) and the playback
// ends in its first frame.
TEST_F(Player, PerformanceOfLengthZeroDrawsNoBarAndEndsAtOnce) {
  lay({{0, {5, 10}}}, 0);
  down(0, layout::main_play.x, layout::main_play.y);
  frames(1);
  up(0);
  EXPECT_EQ(app().playing, 1);
  EXPECT_TRUE(std::isfinite(app().t));
  EXPECT_FALSE(bar_drawn());
  frames(1);
  EXPECT_EQ(app().playing, 0);
  EXPECT_EQ(app().PKS, 0);
  EXPECT_FALSE(bar_drawn());
}

struct RhythmCase {
  int speed;
  bool starts;
};

class PlayerRhythm : public PerfTest, public ::testing::WithParamInterface<RhythmCase> {};

// A rhythm chosen 3.5 s into a recording starts 3.5 s into each playback at
// 100 %, again on the next playback, and never at another speed.
TEST_P(PlayerRhythm, RhythmStartsAtItsOffsetAtFullSpeedOnly) {
  const RhythmCase c = GetParam();
  const int number = 377 + 7;
  const std::string name = rhythm_resource_name(number);
  app().E_vol = 60;
  app().ES_vol = 1.1;
  lay({{0, {100, 200}}}, 6);
  app().ekaaa = number;
  app().eqaafix = 3500;
  app().stekaaa = 0;  // used up by an earlier playback
  for (int round = 0; round < 2; ++round) {
    host().sound.take_log();
    app().spedmusic = c.speed;
    const double start = start_playback();
    ASSERT_TRUE(frames_while_not([&] { return app().PKS == 0; }));
    std::vector<headless::SoundCall> plays;
    for (const auto& call : host().sound.log())
      if (call.op == "play" && call.name == name) plays.push_back(call);
    if (!c.starts) {
      EXPECT_TRUE(plays.empty()) << round;
      continue;
    }
    ASSERT_EQ(plays.size(), 1u) << round;
    EXPECT_TRUE(plays[0].loop);
    EXPECT_DOUBLE_EQ(plays[0].gain, 0.6);
    EXPECT_DOUBLE_EQ(plays[0].pitch, 1.1);
    EXPECT_GE(plays[0].time_ms - start, 3500);
    EXPECT_LE(plays[0].time_ms - start, 3500 + kFrameMs + 1);
    EXPECT_EQ(app().stekaaa, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Speeds, PlayerRhythm,
                         ::testing::Values(RhythmCase{100, true}, RhythmCase{80, false},
                                           RhythmCase{150, false}));

// A playback uses up stekaaa. Visiting a screen with a play control and
// coming back keeps the performance's offset: the next playback starts the
// rhythm again.
TEST_F(Player, AnOffsetUsedByAPlaybackSurvivesAVisitToAnotherScreen) {
  const int number = 377 + 7;
  for (const char* screen : {screens::ekaa, screens::notat, screens::record, screens::tone}) {
    SCOPED_TRACE(screen);
    lay({{0, {100, 200}}}, 2);
    app().ekaaa = number;
    app().eqaafix = 1000;
    app().stekaaa = 0;
    start_playback();
    ASSERT_TRUE(frames_while_not([&] { return app().PKS == 0; }));
    ASSERT_EQ(app().stekaaa, 0);
    app().goto_screen(screen);
    frames(2);
    app().goto_screen(screens::main);
    frames(1);
    EXPECT_EQ(app().eqaafix, 1000);
    host().sound.take_log();
    start_playback();
    ASSERT_TRUE(frames_while_not([&] { return app().PKS == 0; }));
    EXPECT_EQ(calls("play", rhythm_resource_name(number)).size(), 1u);
  }
}

// A note starts at its key's tuning whatever pitch its sound was left at: a
// new voice table (pitch 1), a second voice never tuned, the octave shift the
// bend control put on a sound. The rhythm picker has no bend control, so its
// background player sounds exactly that start pitch.
TEST_F(Player, NotesStartAtTheirKeysTuningOnAScreenWithoutTheBend) {
  lower_key(app(), 0);
  app().snd = "Gitar";
  give_intrument(app());
  app().ooktafval = 1;
  down(0, static_cast<float>(layout::white_x(2) + 40), kWhiteY);
  frames(2);
  up(0);
  frames(1);
  ASSERT_EQ(app().sound().pitch(app().InstroName[2]), 2);
  app().ooktafval = 0;
  app().nagmteen = "Violin";
  give_intrument1(app());
  lay({{0, {100, 300}}, {2, {100, 300}}}, 1);
  start_playback();
  app().goto_screen(screens::ekaa);
  host().sound.take_log();
  frames(30);
  std::map<std::string, double> started;
  for (const auto& c : host().sound.log())
    if (c.op == "play") started[c.name] = c.pitch;
  EXPECT_EQ(started, (std::map<std::string, double>{
                         {"Gitar0", kQuarterTone}, {"Violin0", kQuarterTone}, {"Gitar2", 1}, {"Violin2", 1}}));
}

TEST_F(Player, EnteringTheScreenTakesThePendingOffset) {
  app().goto_screen(screens::tone);
  frames(1);
  app().stekaaa = 2500;  // a rhythm chosen in the picker
  app().goto_screen(screens::main);
  frames(1);
  EXPECT_EQ(app().eqaafix, 2500);
}

// Off the main screen with a training mode set, the player hands its notes
// to the training view: nothing sounds, the cursors and the count go on.
TEST_F(Player, OffTheMainScreenTrainingTakesTheNotes) {
  lay({{0, {100, 200}}}, 2);
  app().notat = 2;
  app().goto_screen(screens::tone);
  frames(1);
  app().rt.create<play>(app());
  play_from_start(app());
  host().sound.take_log();
  frames(20);
  EXPECT_TRUE(starts_of_key(0).empty());
  EXPECT_EQ(app().SingleKeyCount[0], 2);
  EXPECT_EQ(app().keynum, 1);
  EXPECT_EQ(app().KeySub[0], 0);
}

TEST_F(Player, OnTheMainScreenEveryTrainingModeSounds) {
  lay({{0, {100, 200}}}, 2);
  app().notat = 3;
  host().sound.take_log();
  start_playback();
  frames(20);
  EXPECT_EQ(starts_of_key(0).size(), 1u);
}

// The background player of the pickers: recorded times at 100 % whatever
// the speed, the rhythm at any speed, all sounds stopped at the end.
TEST_F(Player, BackgroundPlayerKeepsThePlaybackGoing) {
  const int number = 377 + 1;
  lay({{0, {1000, 1100}}}, 2);
  app().ekaaa = number;
  app().eqaafix = 1500;
  app().spedmusic = 50;
  start_playback();
  app().goto_screen(screens::tone);
  frames(1);
  app().rt.create<play_background>(app());
  host().sound.take_log();
  const double start = app().starttime;
  ASSERT_TRUE(frames_while_not([&] { return app().PKS == 0; }));
  const double end = now() - start;
  ASSERT_EQ(starts_of_key(0).size(), 1u);
  EXPECT_GT(starts_of_key(0)[0] - start, 1000);
  EXPECT_LE(starts_of_key(0)[0] - start, 1000 + kFrameMs + 1);
  auto rhythm = calls("play", rhythm_resource_name(number));
  ASSERT_EQ(rhythm.size(), 1u);
  EXPECT_LE(rhythm[0] - start, 1500 + kFrameMs + 1);
  EXPECT_GT(end, 2000);
  EXPECT_LE(end, 2000 + kFrameMs + 1);
  EXPECT_EQ(calls("stop_all", "").size(), 1u);
}

TEST_F(Player, ControlsAreDrawnInTheirStates) {
  lay({{0, {1000, 1500}}}, 4);
  auto state_of = [&](const std::string& sprite) {
    for (const auto& it : host().draw.last_frame())
      if (it.kind == headless::DrawItem::Kind::picture && it.name == sprite)
        return std::pair<int, float>{it.state, it.opacity};
    return std::pair<int, float>{-1, -1};
  };
  frames(1);
  EXPECT_EQ(state_of("btn_play").first, 0);
  EXPECT_EQ(state_of("btn_record").first, 0);
  EXPECT_EQ(state_of("btn_pause").second, 1);
  EXPECT_EQ(state_of("btn_stop").first, 0);
  start_playback();
  EXPECT_EQ(state_of("btn_play").first, 1);
  tap_at(layout::main_pause);
  frames(20);
  EXPECT_EQ(state_of("btn_pause").second, 0);
}

}  // namespace
}  // namespace mk::test
