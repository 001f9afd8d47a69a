#include "performance/recorder.h"

#include "performance/player.h"
#include "rhythm/rhythm_catalogue.h"
#include "rhythm/rhythm_playback.h"
#include "tests/performance/perf_fixture.h"

namespace mk::test {
namespace {

using Recorder = PerfTest;

constexpr float kKey0X = 44, kWhiteY = 650;  // white key 0 (C1)
constexpr float kKey1X = 129;                // white key 1 (D1)

TEST_F(Recorder, StartResetsThePerformanceAndOpensTheRecording) {
  app().ekaaa = 380;
  app().select = "old song";
  app().spedmusic = 70;
  app().music_time = 9;
  app().counttime = 12;
  app().stekaaa = 500;
  app().eqaafix = 500;
  app().key[3] = 7;
  app().time[3] = 1.5;
  lay({{0, {100, 200, 300, 400}}}, 2);
  host().sound.take_log();

  down(0, layout::main_record.x, layout::main_record.y);
  frames(1);
  const double start = now();
  EXPECT_EQ(app().record, 1);
  EXPECT_EQ(app().starttime, start);
  EXPECT_EQ(app().stekaaa0, start);
  EXPECT_EQ(app().ChkRecord, 1);
  EXPECT_EQ(app().ekaaa, -1);
  EXPECT_EQ(app().select, "none");
  EXPECT_EQ(app().spedmusic, 100);
  EXPECT_EQ(app().music_time, 0);
  EXPECT_EQ(app().counttime, 0);
  EXPECT_EQ(app().stekaaa, 0);
  EXPECT_EQ(app().eqaafix, 0);
  EXPECT_EQ(app().key[3], 0);
  EXPECT_EQ(app().time[3], 0);
  for (int r = 0; r < 4; ++r) EXPECT_EQ(grid_cell(app(), r, 0), 0) << r;
  EXPECT_EQ(calls("stop_all", "").size(), 1u);
}

TEST_F(Recorder, TouchOutsideTheCircleDoesNothing) {
  tap(layout::main_record.x + 22, layout::main_record.y + 22);  // 31 from the centre
  EXPECT_EQ(app().record, 0);
  tap(layout::main_record.x + 21, layout::main_record.y + 21);  // 29.7 from it
  EXPECT_EQ(app().record, 1);
}

TEST_F(Recorder, SecondTouchClosesTheRecordingWithItsLength) {
  tap_at(layout::main_record);
  const double start = app().starttime;
  tap(kKey0X, kWhiteY);
  tap(kKey1X, kWhiteY);
  EXPECT_EQ(app().counttime, 2);
  // Stop exactly 12.6 s after the start.
  host().wait(start + 12600 + 0.5 - host().clock.elapsed_ms() - kFrameMs);
  down(0, layout::main_record.x, layout::main_record.y);
  frames(1);
  EXPECT_EQ(app().record, 0);
  EXPECT_DOUBLE_EQ(app().music_time, 12.6);
  EXPECT_EQ(app().MaxRow, grid_rows(app()));
  EXPECT_EQ(app().MaxRow, 3);
  EXPECT_TRUE(drew_text("13 Sec"));
  EXPECT_TRUE(drew_text("2 Keys"));
}

TEST_F(Recorder, StatusShowsZeroSecondsWhileTheKeyCountGrows) {
  app().music_time = 7;
  tap_at(layout::main_record);
  tap(kKey0X, kWhiteY);
  frames(100);
  EXPECT_TRUE(drew_text("0 Sec"));
  EXPECT_TRUE(drew_text("1 Keys"));
}

// A press in the frame the recording opens would be stored as 0 and read
// as "no event"; it is kept as 1 ms and plays back.
TEST_F(Recorder, PressInTheStartingMillisecondIsKeptAsOneMs) {
  down(0, layout::main_record.x, layout::main_record.y);
  down(1, kKey0X, kWhiteY);
  frames(1);
  up(0);
  up(1);
  frames(3);
  EXPECT_EQ(grid_cell(app(), 0, 0), 1);
  EXPECT_GT(grid_cell(app(), 1, 0), 1);
  tap_at(layout::main_record);
  host().sound.take_log();
  tap_at(layout::main_play);
  frames(2);
  EXPECT_EQ(starts_of_key(0).size(), 1u);
}

// A key already held when the recording opens would write its release into
// a press row and play the column swapped; the release is dropped.
TEST_F(Recorder, ReleaseOfAKeyHeldBeforeTheStartIsDropped) {
  down(1, kKey0X, kWhiteY);
  frames(2);
  tap_at(layout::main_record);
  up(1);
  frames(3);
  EXPECT_EQ(app().SingleKeyCount[0], 0);
  EXPECT_EQ(grid_cell(app(), 0, 0), 0);
  EXPECT_EQ(app().counttime, 0);
  frames(10);
  tap(kKey0X, kWhiteY);  // a real press and release now
  tap_at(layout::main_record);
  EXPECT_GT(grid_cell(app(), 0, 0), 0);
  EXPECT_GT(grid_cell(app(), 1, 0), grid_cell(app(), 0, 0));
  EXPECT_EQ(app().counttime, 1);
}

TEST_F(Recorder, RecordTouchDuringPlaybackStopsItAndRecords) {
  lay({{0, {1000, 1500}}}, 3);
  tap_at(layout::main_play);
  frames(10);
  ASSERT_EQ(app().playing, 1);
  tap_at(layout::main_record);
  EXPECT_EQ(app().playing, 0);
  EXPECT_EQ(app().PKS, 0);
  EXPECT_EQ(app().record, 1);
}

TEST_F(Recorder, IconBlinksWhileRecordingAndStopsWithAnyClose) {
  down(0, layout::main_record.x, layout::main_record.y);
  frames(1);
  up(0);
  std::vector<int> seen;
  for (int f = 1; f <= 60; ++f) {
    frames(1);
    seen.push_back(app().RecSub);
  }
  EXPECT_EQ(seen[18], 0);  // frame 19 after the start
  EXPECT_EQ(seen[19], 1);  // frame 20
  EXPECT_EQ(seen[38], 1);
  EXPECT_EQ(seen[39], 2);  // frame 40
  EXPECT_EQ(seen[59], 1);  // frame 60
  // Closed by the stop control (through stop_key): the icon is plain at once.
  tap_at(layout::main_stop);
  EXPECT_EQ(app().record, 0);
  EXPECT_EQ(app().RecSub, 0);
  frames(50);
  EXPECT_EQ(app().RecSub, 0);
}

TEST_F(Recorder, BlinkGoesOnWhenTheMainScreenIsEnteredAgain) {
  tap_at(layout::main_record);
  app().goto_screen(screens::tone);
  frames(30);
  app().goto_screen(screens::main);
  frames(1);
  EXPECT_EQ(app().record, 1);
  frames(19);
  EXPECT_EQ(app().RecSub, 0);
  frames(1);
  EXPECT_EQ(app().RecSub, 1);
}

// A rhythm chosen during the recording, as a quick slot does it.
void choose_rhythm(App& app, int number) {
  app.ekaaa = number;
  app.sound().stop_all();
  start_rhythm_sound(app);
  app.stekaaa = app.now() - app.stekaaa0;
  app.eqaafix = app.stekaaa;
}

// The stop by the record control keeps the offset of a rhythm chosen during
// the recording, so that the playback and the song file have it.
TEST_F(Recorder, StopByTheRecordControlKeepsTheRhythmOffset) {
  tap_at(layout::main_record);
  const double start = app().stekaaa0;
  host().wait(3500);
  frames(1);
  choose_rhythm(app(), 377 + 4);
  const double offset = now() - start;
  tap(kKey0X, kWhiteY);
  frames(30);
  tap_at(layout::main_record);
  EXPECT_EQ(app().record, 0);
  EXPECT_EQ(app().stekaaa, offset);
  EXPECT_EQ(app().eqaafix, offset);
  // The next recording drops it.
  tap_at(layout::main_record);
  EXPECT_EQ(app().stekaaa, 0);
  EXPECT_EQ(app().eqaafix, 0);
  EXPECT_EQ(app().ekaaa, -1);
}

TEST_F(Recorder, RhythmLeftRunningByAPickerIsSilencedByEitherTouch) {
  for (int touch = 0; touch < 2; ++touch) {
    app().ekaaaSTOP = 1;
    host().sound.take_log();
    tap_at(layout::main_record);
    EXPECT_EQ(app().ekaaaSTOP, 0) << touch;
    EXPECT_EQ(calls("stop_all", "").size(), touch == 0 ? 2u : 1u) << touch;
  }
}

}  // namespace
}  // namespace mk::test
