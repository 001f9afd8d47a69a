/*
 * Follows a touch from the glass to the sound calls. key_at turns a position into a key, a frame
 * step marks it in KeySub and compares it with OldKey, and the difference starts or ends notes and
 * writes the recording. KeySub is 1 for a key the user holds and 2 for one the player holds, and
 * the tests lean on that difference. Sound is checked as an ordered list of calls, so the order
 * matters as much as the content.
 */
#include <gtest/gtest.h>

#include "core/keyboard.h"
#include "performance/grid.h"
#include "tests/support/app_fixture.h"

namespace mk {
namespace {

TEST(KeyGeometry, TouchesMapToKeys) {
  struct Case {
    float x, y;
    int key;
  };
  // White keys are 85 wide from x = 3, so key 1 starts at 88 and key 14 ends before 3 + 85 * 15 =
  // 1278. Black keys take y 441 to 570; at 60,571 the touch falls through to white key 0. Beside a
  // black key at that height, as at 30,500, there is no key at all.
  const Case cases[] = {
      {2, 600, -1},    {3, 600, 0},     {87, 600, 0},    {88, 600, 1},   {1277, 700, 14},
      {1278, 700, -1}, {30, 500, -1},   {120, 500, -1},  {40, 500, -1},  {41, 500, 15},
      {114, 500, 15},  {115, 500, -1},  {1154, 500, 24}, {60, 440, -1},  {60, 441, 15},
      {60, 570, 15},   {60, 571, 0},    {500, 300, -1},  {700, 450, 20}, {230, 500, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(key_at(c.x, c.y), c.key) << c.x << "," << c.y;
}

class KeyboardTest : public test::AppTest {
 protected:
  void SetUp() override {
    start_to_main();
    host().sound.take_log();
  }
  // Sound calls since the last look, as "op name".
  std::vector<std::string> calls() {
    std::vector<std::string> out;
    for (const auto& c : host().sound.take_log())
      out.push_back(c.op + " " + c.name + (c.fade_ms > 0 ? " fade" + std::to_string((int)c.fade_ms) : ""));
    return out;
  }
  // A point near the middle of white key k; k = 2 gives 3 + 170 + 40 = 213.
  static float white_x(int k) { return 3 + 85 * k + 40; }
};

TEST_F(KeyboardTest, ANoteStartsInTheFrameOfTheTouchAndIsLeftToRingForPiano) {
  down(0, white_x(2), 650);
  frames(1);
  EXPECT_EQ(app().KeySub[2], 1);
  EXPECT_EQ(app().OldKey[2], 1);
  EXPECT_EQ(calls(), (std::vector<std::string>{"stop Piano2", "gain Piano2", "play Piano2"}));
  EXPECT_EQ(app().sound().name(app().snd_), "Piano2");
  frames(3);  // held: nothing new
  EXPECT_TRUE(calls().empty());
  up(0);
  frames(1);
  EXPECT_EQ(app().KeySub[2], 0);
  EXPECT_EQ(app().OldKey[2], 0);
  EXPECT_TRUE(calls().empty());  // type 0 rings out
}

TEST_F(KeyboardTest, SustainedNotesFadeOverTheReleaseTime) {
  app().ToneType = app().ToneRepeat = 1;
  app().sadaa = 500;
  app().S_vol = 0.7;
  down(0, white_x(0), 650);
  frames(1);
  // The indexes follow the order stop, gain, play. log() leaves the entries in place, and calls()
  // below then empties them.
  ASSERT_EQ(host().sound.log()[2].op, "play");
  EXPECT_TRUE(host().sound.log()[2].loop);
  EXPECT_EQ(host().sound.log()[1].gain, 0.7);
  calls();
  up(0);
  frames(1);
  // The end of a note is two calls: a gain with no fade, then one that fades over sadaa, here 500
  // ms.
  EXPECT_EQ(calls(), (std::vector<std::string>{"gain Piano0", "gain Piano0 fade500"}));
}

TEST_F(KeyboardTest, ThreeFingersSoundThreeNotesAndASlideMovesTheNote) {
  down(0, white_x(0), 650);
  down(1, white_x(4), 650);
  down(2, 60, 500);  // C#1
  frames(1);
  EXPECT_EQ(app().KeySub[0] + app().KeySub[4] + app().KeySub[15], 3);
  // The highest key started last sets the sound the pitch control drives.
  EXPECT_EQ(app().sound().name(app().snd_), "Piano15");
  calls();
  host().input.move(0, white_x(1), 650);  // slide from C1 to D1
  frames(1);
  EXPECT_EQ(app().KeySub[0], 0);
  EXPECT_EQ(app().KeySub[1], 1);
  EXPECT_EQ(app().OldKey[0], 0);
  // Key 0 adds no call, since a type 0 voice rings on when the finger slides off.
  EXPECT_EQ(calls(), (std::vector<std::string>{"stop Piano1", "gain Piano1", "play Piano1"}));
  // Two touches on one key mark it once.
  host().input.move(1, white_x(1) + 5, 650);
  // Finger 1 is now at x = 133, still on key 1. The mark stays 1, because a 2 would mean the
  // player holds the key.
  frames(1);
  EXPECT_EQ(app().KeySub[4], 0);
  EXPECT_EQ(app().KeySub[1], 1);
}

TEST_F(KeyboardTest, TheDualVoiceStartsAndFadesBothVoices) {
  app().nagmteen = "Violin";
  for (int k = 0; k < kKeys; ++k) app().InstroName_[k] = app().sound().sound("Violin" + std::to_string(k));
  app().ToneType_ = app().ToneRepeat_ = 1;
  down(0, white_x(3), 650);
  frames(1);
  EXPECT_EQ(calls(), (std::vector<std::string>{"stop Piano3", "gain Piano3", "play Piano3",
                                               "stop Violin3", "gain Violin3", "play Violin3"}));
  EXPECT_EQ(app().sound().name(app().snd__), "Violin3");
  up(0);
  frames(1);
  // Only the second voice fades: ToneType is still 0, so the piano rings out.
  EXPECT_EQ(calls(), (std::vector<std::string>{"gain Violin3", "gain Violin3 fade1000"}));
}

TEST_F(KeyboardTest, WhileRecordingPressAndReleaseWriteTheKeysColumn) {
  app().record = 1;
  app().starttime = app().now();
  frames(3);
  down(0, white_x(5), 650);
  frames(2);
  up(0);
  frames(1);
  EXPECT_EQ(app().counttime, 1);
  // SingleKeyCount is the key's next row: the press went to row 0 and the release to row 1. The
  // zero row 2 after them makes the three rows checked below.
  EXPECT_EQ(app().SingleKeyCount[5], 2);
  double press = grid_cell(app(), 0, 5), release = grid_cell(app(), 1, 5);
  EXPECT_GT(press, 0);
  EXPECT_GT(release, press);
  EXPECT_EQ(grid_cell(app(), 2, 5), 0);
  EXPECT_EQ(app().PlayArray.size(), 3u);
}

TEST_F(KeyboardTest, StopKeyEndsTheRecordingThenClearsEveryState) {
  app().record = 1;
  app().starttime = app().now();
  down(0, white_x(1), 650);
  frames(2);
  // Values away from rest, so that the checks below can see each one being reset.
  app().cir = 4;
  app().keynum = 9;
  app().KeySub[7] = 2;
  stop_key(app());
  EXPECT_EQ(app().record, 0);
  EXPECT_EQ(app().MaxRow, 2);  // the held key's press left rows 0 and 1
  EXPECT_GT(app().music_time, 0);
  EXPECT_EQ(app().cir, -1);
  EXPECT_EQ(app().keynum, 0);
  for (int k = 0; k < kKeys; ++k) EXPECT_EQ(app().KeySub[k], 0);
  // The held key's note-off comes in the next active frame.
  EXPECT_EQ(app().OldKey[1], 1);
}

// Both voices of a player-held key fade, so that sustained second-voice notes
// stop at a pause, a seek or a stop.
TEST_F(KeyboardTest, TurnOffGreenKeyFadesPlayerKeysOverOneSecond) {
  app().ToneType = 1;
  for (int k = 0; k < kKeys; ++k) app().InstroName_[k] = app().sound().sound("Violin" + std::to_string(k));
  app().ToneType_ = 1;
  app().sadaa = 500;
  app().KeySub[3] = 2;
  app().KeySub[6] = 1;  // held by the user: no fade here
  TurnOffGreenKey(app());
  // The fade is a fixed 1000 ms and takes no notice of the 500 in sadaa. Key 6 makes no call but
  // is still cleared.
  EXPECT_EQ(calls(), (std::vector<std::string>{"gain Piano3", "gain Piano3 fade1000", "gain Violin3",
                                               "gain Violin3 fade1000"}));
  EXPECT_EQ(app().KeySub[3], 0);
  EXPECT_EQ(app().KeySub[6], 0);
}

TEST_F(KeyboardTest, KeysAndTheMarkerAreDrawnInTheirStates) {
  app().KeySub[20] = 2;
  app().cir = 20;
  app().keynum = 100;
  frames(1);
  bool key_drawn = false, small_number = false;
  for (const auto& it : host().draw.last_frame()) {
    // x = 633 picks out black key 20, whose picture state must be 2, as in KeySub.
    if (it.kind == headless::DrawItem::Kind::picture && it.name == "key_black" && it.x == 633)
      key_drawn = it.state == 2;
    // The three-digit number is drawn at 0.8 scale.
    if (it.kind == headless::DrawItem::Kind::text && it.name == "100")
      small_number = it.scale == 0.8f && it.x == 635 + 38 + 1 && it.y == 508;
  }
  EXPECT_TRUE(key_drawn);
  EXPECT_TRUE(small_number);
}

}  // namespace
}  // namespace mk
