/*
 * Checks the recording grid on a bare AppState, with no screen, frames or sound. Recording clears
 * the grid and arms the state, then turns times relative to the start into the absolute times the
 * grid functions take. Presses and releases fill a key's own column from row 0 down, and stop
 * closes the recording, after which the tests read cells, row counts and the length.
 */
#include <gtest/gtest.h>

#include "performance/grid.h"

namespace mk {
namespace {

// A recording made straight on the grid: events at the given times.
struct Recording {
  AppState& s;
  explicit Recording(AppState& s, double start = 1000) : s(s) {
    // Clearing also lets a second Recording on the same AppState write from row 0 again, which the
    // shorter-recording test relies on.
    grid_clear(s);
    s.counttime = 0;
    s.starttime = start;
    s.record = 1;
  }
  void press(int k, double at) { grid_write_press(s, k, s.starttime + at); }
  void release(int k, double at) { grid_write_release(s, k, s.starttime + at); }
  void stop(double at) { grid_close(s, s.starttime + at); }
};

TEST(Grid, FirstRecordingOfOneNoteHasThreeRows) {
  AppState s;
  EXPECT_FALSE(grid_playable(s));  // the start-up row alone
  Recording r(s);
  r.press(3, 100);
  r.release(3, 300);
  r.stop(500);
  EXPECT_EQ(grid_rows(s), 3);
  EXPECT_EQ(s.MaxRow, 3);
  EXPECT_EQ(s.counttime, 1);
  EXPECT_EQ(grid_cell(s, 0, 3), 100);
  EXPECT_EQ(grid_cell(s, 1, 3), 300);
  EXPECT_EQ(s.music_time, 0.5);
  EXPECT_TRUE(grid_playable(s));
}

TEST(Grid, KeysInTurnShareRowsAndRowsAreEventCounts) {
  AppState s;
  Recording r(s);
  r.press(0, 100);
  r.release(0, 200);
  r.press(9, 300);
  r.release(9, 400);
  r.stop(500);
  // Each key's two events go to rows 0 and 1 of its own column, so four events still need only
  // those two rows and the closing one.
  EXPECT_EQ(grid_rows(s), 3);
  EXPECT_EQ(grid_cell(s, 0, 9), 300);
}

TEST(Grid, AShorterSecondRecordingKeepsTheOldRowsCleared) {
  AppState s;
  Recording a(s);
  for (int i = 0; i < 4; ++i) {
    a.press(2, 100 + 200 * i);
    a.release(2, 150 + 200 * i);
  }
  a.stop(1000);
  EXPECT_EQ(s.MaxRow, 9);
  Recording b(s);
  b.press(2, 10);
  b.stop(50);
  EXPECT_EQ(s.MaxRow, 9);
  EXPECT_EQ(grid_cell(s, 0, 2), 10);
  for (int r = 1; r < 9; ++r) EXPECT_EQ(grid_cell(s, r, 2), 0) << r;
  EXPECT_EQ(s.counttime, 1);
}

TEST(Grid, AnEmptyRecordingLeavesTheRowCount) {
  AppState s;
  Recording r(s);
  r.stop(2000);
  EXPECT_EQ(grid_rows(s), 1);
  EXPECT_EQ(s.MaxRow, 1);
  EXPECT_EQ(s.counttime, 0);
}

TEST(Grid, ReadsPastTheEndAreZero) {
  AppState s;
  Recording r(s);
  r.press(1, 5);
  r.release(1, 10);
  r.stop(20);
  // There are 3 rows here, so index 3 puts the key's read position one row past the last.
  s.SingleKeyCount[1] = grid_rows(s);
  EXPECT_EQ(grid_next_event(s, 1), 0);
  EXPECT_EQ(grid_cell(s, 1000, 1), 0);
  EXPECT_EQ(grid_cell(s, -1, 1), 0);
  EXPECT_EQ(grid_cell(s, 0, 26), 0);
  grid_rewind(s);
  EXPECT_EQ(grid_next_event(s, 1), 5);
}

TEST(Grid, APressInTheStartMillisecondIsKeptAsOne) {
  AppState s;
  Recording r(s);
  r.press(4, 0);
  r.release(4, 30);
  r.stop(40);
  // Zero stands for an empty cell, so an event at 0 ms is stored as 1 to stay visible.
  EXPECT_EQ(grid_cell(s, 0, 4), 1);
  EXPECT_EQ(grid_cell(s, 1, 4), 30);
}

TEST(Grid, AReleaseWithoutItsPressIsDropped) {
  AppState s;
  Recording r(s);
  r.release(6, 20);  // the key was held when the recording began
  r.press(6, 50);
  r.release(6, 90);
  r.stop(100);
  EXPECT_EQ(grid_cell(s, 0, 6), 50);
  EXPECT_EQ(grid_cell(s, 1, 6), 90);
}

TEST(Grid, ResetMusicClearsTheLegacyList) {
  AppState s;
  s.key[3] = 7;
  s.time[499] = 1.5;
  Reset_music(s);
  EXPECT_EQ(s.key[3], 0);
  EXPECT_EQ(s.time[499], 0);
}

}  // namespace
}  // namespace mk
