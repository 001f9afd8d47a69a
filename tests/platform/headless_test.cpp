#include <gtest/gtest.h>

#include "platform/headless/host.h"
#include "tests/support/app_fixture.h"

namespace mk {
namespace {

TEST(HeadlessSound, GainFadesPitchAndInstancesFollowTheClock) {
  headless::HeadlessClock clock;
  headless::HeadlessSound s(clock);
  SoundId a = s.sound("Violin1");
  EXPECT_EQ(s.sound("Violin1"), a);
  EXPECT_EQ(s.name(a), "Violin1");
  s.set_gain(a, 0.8, 0);
  InstanceId i = s.play(a, true);
  s.set_gain(a, 0, 1000);
  clock.advance(250);
  // A quarter of the 1000 ms fade from 0.8 to 0 has passed: 0.8 * 0.75 = 0.6.
  EXPECT_NEAR(s.gain(a), 0.6, 1e-9);
  clock.advance(750);
  EXPECT_NEAR(s.gain(a), 0.0, 1e-9);
  s.set_pitch(a, 0.9715318);
  EXPECT_EQ(s.pitch(a), 0.9715318);
  s.pause(i);
  // A paused instance still counts as playing; only the stop ends it.
  EXPECT_TRUE(s.playing(a));
  EXPECT_TRUE(s.instances()[0].paused);
  s.stop(a);
  EXPECT_FALSE(s.playing(a));
  auto log = s.take_log();
  // Two gains, play, pitch, pause and stop; the reads add no entry.
  ASSERT_EQ(log.size(), 6u);
  EXPECT_EQ(log[1].op, "play");
  EXPECT_TRUE(log[1].loop);
  EXPECT_EQ(log[2].fade_ms, 1000);
  EXPECT_TRUE(s.log().empty());
}

TEST(HeadlessSound, OneShotsEndAfterTheirLength) {
  headless::HeadlessClock clock;
  headless::HeadlessSound s(clock);
  s.set_length("Piano3", 500);
  SoundId p = s.sound("Piano3");
  s.play(p, false);
  clock.advance(499);
  EXPECT_TRUE(s.playing(p));
  clock.advance(1);
  EXPECT_FALSE(s.playing(p));
}

TEST(HeadlessNet, RepliesMatchRequestsByMethodAndPath) {
  test::TempDir dir;
  Storage storage(dir.path(), dir.path());
  headless::HeadlessNet net(storage);
  Handle early = net.http_get("/a");
  net.queue_reply({"GET", "/b", true, 200, "for b"});  // waits for a request to /b
  net.queue_reply({"GET", "/a", true, 404, "x"});
  Handle b = net.http_get("/b");
  Handle d = net.download("/f.zip", "f.zip", kMaxCollectionBytes);
  net.queue_reply({"DOWNLOAD", "/f.zip", true, 200, "PK"});
  std::vector<AsyncEvent> ev;
  net.poll(ev);
  // One event per GET and two for the download, progress then completion, in request order
  // although the reply to /b was queued first.
  ASSERT_EQ(ev.size(), 4u);
  EXPECT_EQ(ev[0].handle, early);
  EXPECT_EQ(ev[0].status, 404);
  EXPECT_EQ(ev[1].handle, b);
  EXPECT_EQ(ev[1].body, "for b");
  EXPECT_EQ(ev[2].handle, d);
  EXPECT_FALSE(ev[2].finished);
  EXPECT_TRUE(ev[3].finished && ev[3].completed);
  EXPECT_EQ(*storage.read_text("f.zip"), "PK");
}

}  // namespace
}  // namespace mk
