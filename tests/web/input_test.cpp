#include "platform/web/input.h"

#include <gtest/gtest.h>

#include <vector>

namespace mk::web {
namespace {

using K = PointerKind;
using P = PointerPhase;

TEST(WebInput, FingersTakeThePointsInOrderAndAFourthIsIgnored) {
  WebInput in;
  std::vector<std::pair<float, float>> now;
  in.touch_down_now = [&](float x, float y) { now.emplace_back(x, y); };
  for (int id = 10; id < 14; ++id) in.handle(K::finger, id, P::down, static_cast<float>(id), 5);
  auto s = in.snapshot();
  for (int i = 0; i < kTouchPoints; ++i) {
    EXPECT_TRUE(s[i].pressed && s[i].held) << i;
    EXPECT_EQ(s[i].x, 10 + i);
  }
  // Each press reached the fast path at once, the fourth did not.
  EXPECT_EQ(now.size(), 3u);
  in.handle(K::finger, 11, P::move, 50, 60);
  in.handle(K::finger, 13, P::up, 0, 0);  // the ignored finger
  s = in.snapshot();
  EXPECT_TRUE(s[1].held && !s[1].pressed);
  EXPECT_EQ(s[1].x, 50);
  EXPECT_EQ(s[1].y, 60);
  EXPECT_TRUE(s[2].held);
}

TEST(WebInput, APressAndReleaseBetweenFramesGiveBothFrames) {
  WebInput in;
  in.handle(K::mouse, 0, P::down, 1, 2);
  in.handle(K::mouse, 0, P::up, 3, 4);
  auto s = in.snapshot();
  EXPECT_TRUE(s[0].pressed);
  s = in.snapshot();
  EXPECT_TRUE(s[0].released);
  EXPECT_FALSE(s[0].held);
  EXPECT_EQ(s[0].x, 3);
  // A finger does not take the lifted point before its lift was reported.
  in.handle(K::mouse, 0, P::down, 1, 1);
  in.handle(K::mouse, 0, P::up, 1, 1);
  in.handle(K::finger, 7, P::down, 9, 9);
  s = in.snapshot();
  EXPECT_TRUE(s[0].pressed);
  EXPECT_TRUE(s[1].pressed);
  EXPECT_EQ(s[1].x, 9);
}

TEST(WebInput, ReleaseAllLiftsEveryPointAndKey) {
  WebInput in;
  in.handle(K::mouse, 0, P::down, 1, 1);
  in.handle(K::finger, 3, P::down, 2, 2);
  in.keys.press(KeySource::computer_keyboard, 4);
  in.snapshot();
  in.release_all();
  auto s = in.snapshot();
  EXPECT_TRUE(s[0].released && s[1].released);
  EXPECT_FALSE(in.keys.holds(KeySource::computer_keyboard, 4));
  // A lift of a point already let go changes nothing.
  in.handle(K::finger, 3, P::up, 0, 0);
  s = in.snapshot();
  EXPECT_FALSE(s[1].released || s[1].held);
}

}  // namespace
}  // namespace mk::web

namespace mk::web {
namespace {

TEST(WebInput, ComputerKeysPlayByPositionAndRepeatsOrShortcutsStartNothing) {
  WebInput in;
  EXPECT_TRUE(in.key("Z", true, false, false));
  EXPECT_TRUE(in.keys.holds(KeySource::computer_keyboard, 0));
  EXPECT_TRUE(in.key("2", true, false, true));  // with Ctrl: a shortcut
  EXPECT_FALSE(in.keys.holds(KeySource::computer_keyboard, 20));
  EXPECT_TRUE(in.key("Z", true, true, false));  // a repeat
  EXPECT_TRUE(in.key("Z", false, false, false));
  EXPECT_FALSE(in.keys.holds(KeySource::computer_keyboard, 0));
  EXPECT_FALSE(in.key("F5", true, false, false));  // the browser's own
}

}  // namespace
}  // namespace mk::web
