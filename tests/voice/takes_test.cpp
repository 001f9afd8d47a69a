/*
 * Presses the controls of the takes screen and checks the outcome in the screen's own fields, in
 * the test host's recorder and dialogs, and in storage. Each test puts its slots into the take
 * list before open_takes, so the screen opens on a known list. Taps then go through the real
 * layout rectangles. PLAY and PLAYsel carry the selection from one press to the next, so the order
 * of taps within a test matters.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/voice/voice_fixture.h"

namespace mk::test {
namespace {

class Takes : public VoiceTest {
 protected:
  // Slots written straight to the take list, each with its file.
  void put_take(int slot, const std::string& name, const std::string& song, bool file = true) {
    {
      // The inner block destroys the IniFile before the take's own file is written.
      IniFile ini(storage(), kTakeList);
      ini.write_string("PL", take_key(slot), name);
      ini.write_string("song", take_key(slot), song);
    }
    if (file) {
      // The tests look at the file's path and existence, not its sound, so four bytes are enough.
      ASSERT_TRUE(storage().write_text(take_file(slot), "RIFF"));
    }
  }
  void tap_slot(int n) { press(layout::voice::take(n)); }
};

TEST_F(Takes, SlotsAreReadFromTheListAndFreeSlotsDoNotAnswer) {
  put_take(0, "first", "5");
  put_take(3, "fourth", "-1");
  open_takes();
  EXPECT_EQ(takes().str[0], "first");
  EXPECT_EQ(takes().son[3], "-1");
  EXPECT_EQ(takes().str[1], "");
  tap_slot(1);
  EXPECT_EQ(takes().PLAY, 0);
  EXPECT_TRUE(host().dialogs.open().empty());
  // Slot 0 is the top-right cell, slot 3 the top-left one.
  EXPECT_GT(layout::voice::take(0).x, layout::voice::take(3).x);
  // Slot 4 is back in slot 0's column, as in rows of four cells that start at the right.
  EXPECT_EQ(layout::voice::take(4).x, layout::voice::take(0).x);
}

TEST_F(Takes, ATapPlaysTheTakeOverTheBuiltInSongOfItsNumber) {
  ASSERT_TRUE(storage().make_folder("shareFile0/arb"));
  ASSERT_TRUE(storage().write_text("shareFile0/arb/5.ini",
                                   "[Piano_2.0]\nVersion=v2.0\n[Prefs]\nMusic Row=2\nMusic Time=20\n"
                                   "Music Keis=1\n[Keis]\n3-0=200\n3-1=900\n"));
  put_take(2, "take", "5");
  // Starts at 1 so that the 0 expected after the tap shows a real change.
  app().pageonline = 1;
  open_takes();
  tap_slot(2);
  EXPECT_EQ(app().pageonline, 0);
  EXPECT_EQ(app().Name, "5");
  // The song file's entry 3-0=200 is key 3 in row 0, so the press time 200 shows that song 5 was
  // loaded.
  EXPECT_EQ(grid_cell(app(), 0, 3), 200);
  EXPECT_EQ(takes().PLAY, 1);
  EXPECT_EQ(takes().PLAYsel, 2);
  EXPECT_EQ(host().recorder.playing_path, take_file(2));
  EXPECT_EQ(app().playing, 1);
  EXPECT_NE(host().runtime().find("give_instroment_o"), nullptr);
}

TEST_F(Takes, ATakeOfNoLibrarySongPlaysOverThePerformanceInMemory) {
  put_take(0, "take", "-1");
  one_note(30);
  open_takes();
  tap_slot(0);
  // 100 is the press time one_note stored; finding it here shows that the tap left the grid alone.
  EXPECT_EQ(grid_cell(app(), 0, 0), 100);
  EXPECT_EQ(takes().PLAY, 1);
  EXPECT_EQ(app().playing, 1);
}

TEST_F(Takes, AMissingFileIsReportedAndTheSlotStays) {
  put_take(1, "gone", "2", false);
  open_takes();
  tap_slot(1);
  EXPECT_EQ(last_dialog(), kFileNotExist);
  EXPECT_EQ(takes().PLAY, 0);
  EXPECT_EQ(takes().str[1], "gone");
}

TEST_F(Takes, StopKeepsTheSelectionAndTheNextTapOnlyClearsIt) {
  put_take(0, "a", "-1");
  put_take(1, "b", "-1");
  one_note(30);
  open_takes();
  tap_slot(0);
  press(layout::voice::kTakesStop);
  EXPECT_FALSE(host().recorder.playing());
  EXPECT_EQ(app().playing, 0);
  EXPECT_EQ(takes().PLAY, 1);
  EXPECT_EQ(takes().PLAYsel, 0);
  // The selection left on slot 0 uses up this tap although it lands on slot 1: PLAYsel goes from 0
  // to -1, and the second tap makes it 1.
  tap_slot(1);
  EXPECT_EQ(takes().PLAY, 0);
  EXPECT_EQ(takes().PLAYsel, -1);
  EXPECT_FALSE(host().recorder.playing());
  tap_slot(1);
  EXPECT_EQ(takes().PLAYsel, 1);
}

// Delete removes the selected take at once, with no question; with nothing
// selected it does nothing.
TEST_F(Takes, DeleteRemovesTheSelectedTakeAtOnce) {
  put_take(0, "a", "4");
  put_take(1, "b", "4");
  open_takes();
  press(layout::voice::kTakesDelete);  // nothing selected
  EXPECT_EQ(list_value("PL", 0), "a");
  // This tap also starts playback, so the delete has a running recorder to stop.
  tap_slot(0);
  press(layout::voice::kTakesDelete);
  EXPECT_TRUE(host().dialogs.open().empty());
  EXPECT_EQ(list_value("PL", 0), "<none>");
  EXPECT_EQ(list_value("song", 0), "<none>");
  EXPECT_FALSE(storage().exists(take_file(0)));
  EXPECT_EQ(takes().str[0], "");
  EXPECT_EQ(takes().PLAYsel, -1);
  EXPECT_FALSE(host().recorder.playing());
  EXPECT_EQ(list_value("PL", 1), "b");
  EXPECT_TRUE(storage().exists(take_file(1)));
}

TEST_F(Takes, ADeletedSlotIsTheNextSaveSlotBelowSlotsInUse) {
  put_take(0, "a", "1");
  put_take(1, "b", "1");
  put_take(2, "c", "1");
  open_takes();
  tap_slot(1);
  press(layout::voice::kTakesDelete);
  // Back leads to the recorder screen, which must be up before record_take presses its controls.
  press(layout::voice::kTakesBack);
  frames_until(screens::record, 5);
  record_take();
  save_take("new");
  // With slots 0 and 2 in use, the new take fills the gap at 1 instead of going to 3.
  EXPECT_EQ(list_value("PL", 1), "new");
  EXPECT_EQ(list_value("PL", 2), "c");
  EXPECT_EQ(takes().str[1], "new");
}

TEST_F(Takes, WithoutStoragePermissionATapAsksForIt) {
  // Replaces the "*" granted in SetUp, leaving recording allowed but storage not.
  host().device.granted = {"android.permission.RECORD_AUDIO"};
  put_take(0, "a", "-1");
  open_takes();
  tap_slot(0);
  EXPECT_EQ(takes().PLAY, 0);
  ASSERT_FALSE(host().device.requested.empty());
  EXPECT_EQ(host().device.requested.back(), "android.permission.WRITE_EXTERNAL_STORAGE");
}

}  // namespace
}  // namespace mk::test
