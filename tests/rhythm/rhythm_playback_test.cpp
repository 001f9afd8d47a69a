// Rhythm playback on the headless app: start, stop, steps, offsets.
#include <gtest/gtest.h>

#include "core/layout.h"
#include "rhythm/rhythm_catalogue.h"
#include "rhythm/rhythm_playback.h"
#include "tests/support/app_fixture.h"

namespace mk::test {
namespace {

class RhythmPlayback : public AppTest {
 protected:
  void SetUp() override { start_to_main(); }
  // Takes the 377-based number, not the picker index that start_rhythm() takes. Index 3 there is
  // number 380 here.
  SoundId rhythm(int number) { return app().sound().sound(rhythm_resource_name(number)); }
};

TEST_F(RhythmPlayback, StartStopsEverythingAndLoopsAtVolumeAndSpeed) {
  app().E_vol = 40;
  app().ES_vol = 0.9;
  // The start offset is measured back from now: with stekaaa0 set 1200 before the present,
  // start_rhythm() leaves 1200 in stekaaa.
  app().stekaaa0 = app().now() - 1200;
  const SoundId piano = app().sound().sound("Piano3");
  host().sound.play(piano, false);
  ASSERT_TRUE(start_rhythm(app(), 119, false));
  EXPECT_EQ(app().ekaaa, 496);
  EXPECT_FALSE(app().sound().playing(piano));
  const SoundId r = rhythm(496);
  EXPECT_TRUE(app().sound().playing(r));
  // Volume is kept as a percentage and the gain as a fraction, so 40 becomes 0.4. The speed goes
  // to the pitch unchanged.
  EXPECT_DOUBLE_EQ(app().sound().gain(r), 0.4);
  EXPECT_DOUBLE_EQ(app().sound().pitch(r), 0.9);
  EXPECT_DOUBLE_EQ(app().stekaaa, 1200);
  EXPECT_EQ(app().eqaafix, 0);  // from the picker: taken when the main screen opens
  // With true as the last argument the offset is copied to eqaafix during the call. With false, as
  // above, eqaafix stays 0.
  ASSERT_TRUE(start_rhythm(app(), 0, true));
  EXPECT_EQ(app().ekaaa, 377);
  EXPECT_FALSE(app().sound().playing(r));
  EXPECT_DOUBLE_EQ(app().eqaafix, app().stekaaa);
  // Stopping silences the sound but keeps ekaaa, so the chosen rhythm is still known afterwards.
  stop_rhythm(app());
  EXPECT_FALSE(app().sound().playing(rhythm(377)));
  EXPECT_EQ(app().ekaaa, 377);
  // Outside the catalogue nothing happens.
  EXPECT_FALSE(start_rhythm(app(), 120, true));
  EXPECT_FALSE(start_rhythm(app(), -1, true));
  EXPECT_EQ(app().ekaaa, 377);
}

TEST_F(RhythmPlayback, VolumeAndSpeedStepsStopAtTheirBounds) {
  start_rhythm(app(), 3, false);
  const SoundId r = rhythm(380);
  app().E_vol = 99;
  // The first step goes from 99 to 100 and the other four change nothing.
  for (int i = 0; i < 5; ++i) rhythm_volume_step(app(), +1);
  EXPECT_EQ(app().E_vol, 100);
  EXPECT_DOUBLE_EQ(app().sound().gain(r), 1.0);
  app().E_vol = 0.5;  // left between steps by the slider
  rhythm_volume_step(app(), -1);
  EXPECT_DOUBLE_EQ(app().E_vol, -0.5);  // compared before the step
  // The value is now -0.5, which is already past the lower bound, so this second step is refused.
  rhythm_volume_step(app(), -1);
  EXPECT_DOUBLE_EQ(app().E_vol, -0.5);

  app().ES_vol = 1;
  // Forty steps are more than the way from 1 to 1.2 takes, so the upper bound is what ends the
  // climb. The steps add up in floating point, hence the tolerance in the checks.
  for (int i = 0; i < 40; ++i) rhythm_speed_step(app(), +1);
  EXPECT_NEAR(app().ES_vol, 1.2, 1e-9);
  EXPECT_EQ(rhythm_speed_percent(app().ES_vol), 120);
  EXPECT_NEAR(app().sound().pitch(r), 1.2, 1e-9);
  for (int i = 0; i < 60; ++i) rhythm_speed_step(app(), -1);
  EXPECT_NEAR(app().ES_vol, 0.8, 1e-9);
  EXPECT_EQ(rhythm_speed_percent(app().ES_vol), 80);
}

TEST_F(RhythmPlayback, OffsetArmDropAndLeftRunningFlag) {
  app().ekaaa = 380;
  app().eqaafix = 3500;
  // Arming copies the saved offset from eqaafix into stekaaa, where rhythm_at_offset() waits for
  // it.
  arm_rhythm(app());
  EXPECT_EQ(app().stekaaa, 3500);
  EXPECT_FALSE(rhythm_at_offset(app(), 3499, true));
  app().spedmusic = 80;
  // Time 3600 is past the offset, yet the call refuses while spedmusic is 80 and the last argument
  // is true. Passing false skips that condition.
  EXPECT_FALSE(rhythm_at_offset(app(), 3600, true));
  EXPECT_TRUE(rhythm_at_offset(app(), 3600, false));  // the background player's way
  // Firing clears the armed offset, which is why the later call at 5000 does not start the rhythm
  // again.
  EXPECT_EQ(app().stekaaa, 0);
  EXPECT_TRUE(app().sound().playing(rhythm(380)));
  EXPECT_FALSE(rhythm_at_offset(app(), 5000, false));  // once only

  host().wait(1000);
  // Dropping forgets the choice and both offsets and restarts the clock at now, but it does not
  // silence the sound. The checks below rely on it still playing.
  drop_rhythm(app());
  EXPECT_EQ(app().ekaaa, -1);
  EXPECT_EQ(app().stekaaa, 0);
  EXPECT_EQ(app().eqaafix, 0);
  EXPECT_DOUBLE_EQ(app().stekaaa0, app().now());

  EXPECT_FALSE(clear_left_running(app()));
  EXPECT_TRUE(app().sound().playing(rhythm(380)));  // not flagged: left alone
  // The flag alone decides: the same call that left the sound running a moment ago now stops it
  // and resets the flag.
  app().ekaaaSTOP = 1;
  EXPECT_TRUE(clear_left_running(app()));
  EXPECT_EQ(app().ekaaaSTOP, 0);
  EXPECT_FALSE(app().sound().playing(rhythm(380)));
}

}  // namespace
}  // namespace mk::test
