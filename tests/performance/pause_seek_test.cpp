#include "performance/pause.h"
#include "performance/player.h"
#include "performance/progress_bar.h"
#include "performance/seek_bar.h"
#include "rhythm/rhythm_catalogue.h"
#include "tests/performance/perf_fixture.h"

namespace mk::test {
namespace {

constexpr float kBarY = layout::main_bar_y + layout::bar_height / 2;

class PauseSeek : public PerfTest {
 protected:
  // The bar x of a song time, on a performance of `length` seconds.
  static float bar_x_of(double song_ms, double length) {
    return static_cast<float>(layout::bar_x + song_ms / (length * 1000) * layout::bar_length);
  }
  // The text drawn at the playhead, or "" when none.
  std::string playhead_text() {
    for (const auto& it : host().draw.last_frame())
      if (it.kind == headless::DrawItem::Kind::text && it.y == layout::main_bar_text_y &&
          std::abs(it.x - (layout::bar_x + app().t)) < 1e-3)
        return it.name;
    return "";
  }
  // The start after `from` of key k, or -1.
  double start_after(int k, double from) {
    for (double t : starts_of_key(k))
      if (t > from) return t;
    return -1;
  }
};

// Pause at 4 s, wait, resume: the later notes come when they would have
// come without the pause; the held note fades, the rhythm goes on.
TEST_F(PauseSeek, ResumeKeepsTheNotesAtTheirUnpausedTimes) {
  app().ToneType = 1;
  app().ekaaa = 377 + 3;
  lay({{1, {5000, 5200}}, {2, {3000, 7000}}}, 8);
  start_playback();
  play_until(4000);
  ASSERT_EQ(app().KeySub[2], 2);
  host().sound.take_log();
  tap_at(layout::main_pause);
  ASSERT_EQ(app().pouse, 1);
  EXPECT_EQ(app().playing, 0);
  const double held = app().PousePlayTime;
  EXPECT_GE(held, 4000);
  EXPECT_EQ(app().KeySub[2], 0);
  bool faded = false;
  for (const auto& c : host().sound.log())
    if (c.op == "gain" && c.name == "Piano2" && c.fade_ms == 1000 && c.gain == 0) faded = true;
  EXPECT_TRUE(faded);

  host().wait(10000);
  frames(60);
  EXPECT_TRUE(starts_of_key(1).empty());
  EXPECT_TRUE(calls("stop", rhythm_resource_name(377 + 3)).empty());
  EXPECT_TRUE(calls("stop_all", "").empty());

  down(0, layout::main_pause.x, layout::main_pause.y);
  frames(1);
  up(0);
  frames(1);
  const double resumed = now();
  EXPECT_EQ(app().playing, 1);
  EXPECT_EQ(app().pouse, 0);
  EXPECT_EQ(app().PuKP, 1);
  EXPECT_EQ(app().starttime, resumed - held);
  ASSERT_TRUE(frames_while_not([&] { return !starts_of_key(1).empty(); }));
  const double due = 5000 - held;  // ms after the resume
  EXPECT_GT(starts_of_key(1)[0] - resumed, due);
  EXPECT_LE(starts_of_key(1)[0] - resumed, due + 2 * kFrameMs);
}

TEST_F(PauseSeek, PauseIconBlinksWhilePaused) {
  lay({{0, {5000, 6000}}}, 8);
  start_playback();
  down(0, layout::main_pause.x, layout::main_pause.y);
  frames(1);
  up(0);
  frames(1);  // paused in this frame
  ASSERT_EQ(app().pouse, 1);
  std::vector<int> seen;
  for (int f = 1; f <= 40; ++f) {
    frames(1);
    seen.push_back(app().PuKP);
  }
  EXPECT_EQ(seen[18], 1);
  EXPECT_EQ(seen[19], 0);  // 20 frames after the pause
  EXPECT_EQ(seen[38], 0);
  EXPECT_EQ(seen[39], 1);  // 40
  // Leaving the pause by the stop control: plain at once, and stays so.
  tap_at(layout::main_stop);
  frames(40);
  EXPECT_EQ(app().PuKP, 1);
  EXPECT_EQ(app().pouse, 0);
}

TEST_F(PauseSeek, PauseAndResumeEventsEachKeepToTheirOwnCondition) {
  lay({{0, {5000, 6000}}}, 8);
  EXPECT_FALSE(pause_event(app()));  // nothing plays
  EXPECT_FALSE(resume_event(app()));
  start_playback();
  EXPECT_FALSE(resume_event(app()));
  EXPECT_TRUE(pause_event(app()));
  EXPECT_FALSE(pause_event(app()));
  EXPECT_TRUE(resume_event(app()));
  EXPECT_EQ(app().playing, 1);
}

TEST_F(PauseSeek, StopControlEndsThePlaybackAndTheRhythm) {
  app().ekaaa = 377 + 9;
  lay({{0, {5000, 6000}}}, 8);
  start_playback();
  frames(10);
  app().ekaaaSTOP = 1;
  host().sound.take_log();
  tap_at(layout::main_stop);
  EXPECT_EQ(app().PKS, 0);
  EXPECT_EQ(app().playing, 0);
  EXPECT_EQ(calls("stop", rhythm_resource_name(377 + 9)).size(), 1u);
  EXPECT_EQ(calls("stop_all", "").size(), 1u);
  EXPECT_EQ(app().ekaaaSTOP, 0);
}

// A seek into a held note skips it: the key stays silent until its next
// press after the target.
TEST_F(PauseSeek, SeekIntoAHeldNoteSkipsIt) {
  app().ekaaa = 377 + 5;
  lay({{0, {1000, 5000, 6000, 6500}}, {1, {4000, 4500}}}, 8);
  start_playback();
  play_until(500);
  host().sound.take_log();
  const float x = bar_x_of(3000, 8);
  down(0, x, kBarY);
  frames(1);
  EXPECT_EQ(app().playing, 0);
  EXPECT_EQ(app().pouse, 1);
  EXPECT_FLOAT_EQ(static_cast<float>(app().t), x - layout::bar_x);
  EXPECT_EQ(calls("stop", rhythm_resource_name(377 + 5)).size(), 1u);
  up(0);
  frames(1);
  const double sought = now();
  EXPECT_EQ(app().playing, 1);
  EXPECT_EQ(app().pouse, 0);
  EXPECT_NEAR(app().starttime, sought - 3000, 1e-6);
  EXPECT_EQ(app().SingleKeyCount[0], 2);
  EXPECT_EQ(app().SingleKeyCount[1], 0);
  EXPECT_EQ(app().keynum, 1);
  EXPECT_EQ(calls("stop_all", "").size(), 1u);

  ASSERT_TRUE(frames_while_not([&] { return now() - app().starttime > 6100; }));
  EXPECT_NEAR(start_after(1, sought) - sought, 1000, kFrameMs + 1);
  EXPECT_NEAR(start_after(0, sought) - sought, 3000, kFrameMs + 1);
  EXPECT_EQ(starts_of_key(0).size(), 1u);  // nothing of key 0 before 6000
}

TEST_F(PauseSeek, SeekToZeroPlaysFromTheBeginning) {
  lay({{0, {1000, 1500}}, {1, {2000, 2500}}}, 4);
  start_playback();
  play_until(3000);
  down(0, layout::bar_x, kBarY);
  frames(1);
  up(0);
  frames(1);
  const double sought = now();
  EXPECT_EQ(app().starttime, sought);
  for (int k = 0; k < kKeys; ++k) EXPECT_EQ(app().SingleKeyCount[k], 0) << k;
  EXPECT_EQ(app().keynum, 0);
  ASSERT_TRUE(frames_while_not([&] { return start_after(0, sought) > 0; }));
  EXPECT_NEAR(start_after(0, sought) - sought, 1000, kFrameMs + 1);
}

TEST_F(PauseSeek, SeekFromAPauseAndAtHalfSpeed) {
  lay({{0, {1000, 1500}}, {1, {3000, 3500}}}, 4);
  app().spedmusic = 50;
  start_playback();
  play_until(1000);
  tap_at(layout::main_pause);
  ASSERT_EQ(app().pouse, 1);
  tap(bar_x_of(2000, 4), kBarY);  // song time 2 s, 4 s of playing at 50 %
  EXPECT_EQ(app().playing, 1);
  EXPECT_NEAR(now() - app().starttime, 4000, 1e-6);
  EXPECT_EQ(app().SingleKeyCount[0], 2);
}

TEST_F(PauseSeek, SeekBarIgnoresTouchesWhileStopped) {
  lay({{0, {1000, 1500}}}, 4);
  tap(bar_x_of(2000, 4), kBarY);
  EXPECT_EQ(app().t, 0);
  EXPECT_EQ(app().playing, 0);
  EXPECT_EQ(app().pouse, 0);
  EXPECT_FALSE(bar_drawn());
}

// A drag that ends off the bar does not seek: the playback stays paused
// where the drag paused it, the playhead goes back there, and a resume goes
// on from that point, not from an older pause.
TEST_F(PauseSeek, DragEndingOffTheBarResumesWhereItPaused) {
  lay({{0, {1000, 1500, 6000, 6500}}, {1, {4000, 4500}}}, 8);
  start_playback();
  play_until(2000);
  tap_at(layout::main_pause);  // an older pause, at 2 s
  tap_at(layout::main_pause);
  ASSERT_EQ(app().playing, 1);
  play_until(3000);
  down(0, bar_x_of(6000, 8), kBarY);
  frames(1);
  const double paused_at = app().PousePlayTime;
  EXPECT_GE(paused_at, 3000);
  EXPECT_LT(paused_at, 3000 + 2 * kFrameMs);
  host().input.move(0, bar_x_of(500, 8), kBarY);
  frames(1);
  host().input.move(0, bar_x_of(500, 8), 200);  // off the bar
  frames(1);
  up(0);
  frames(1);
  EXPECT_EQ(app().playing, 0);
  EXPECT_EQ(app().pouse, 1);
  EXPECT_EQ(app().PKS, 1);
  EXPECT_DOUBLE_EQ(app().t, progress_at(app(), paused_at));
  EXPECT_EQ(app().PousePlayTime, paused_at);

  host().wait(5000);
  frames(5);
  host().sound.take_log();
  tap_at(layout::main_pause);
  ASSERT_EQ(app().playing, 1);
  const double resumed = now();
  EXPECT_EQ(now() - app().starttime, paused_at);
  ASSERT_TRUE(frames_while_not([&] { return !starts_of_key(1).empty(); }));
  EXPECT_NEAR(starts_of_key(1)[0] - resumed, 4000 - paused_at, kFrameMs + 1);
  EXPECT_TRUE(starts_of_key(0).empty());
}

TEST_F(PauseSeek, BarFollowsThePlaybackAndHoldsWhilePaused) {
  lay({{0, {9000, 9500}}}, 10);
  app().spedmusic = 50;
  start_playback();
  EXPECT_TRUE(bar_drawn());
  play_until(8000);  // 4 s of song time
  const double e = now() - app().starttime;
  EXPECT_NEAR(app().t, e * 0.5 / 1000 * 103, 1e-9);
  EXPECT_EQ(playhead_text(), "4");
  tap_at(layout::main_pause);
  const double t = app().t;
  frames(30);
  EXPECT_EQ(app().t, t);
  EXPECT_TRUE(bar_drawn());
  EXPECT_EQ(playhead_text(), std::to_string(std::lround(t / 1030 * 10)));
  tap_at(layout::main_stop);
  EXPECT_FALSE(bar_drawn());
  EXPECT_EQ(app().t, 0);
}

}  // namespace
}  // namespace mk::test
