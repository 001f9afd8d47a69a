// The song list file and the song list screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "storage/music_screen.h"
#include "storage/song_file.h"
#include "tests/storage/song_fixture.h"
#include "text/arabic_shaping.h"

namespace mk::test {
namespace {

using ListTest = SongTest;

// Each save puts its name in front, so after 101 saves entry i holds "s" plus 101 - i: entry 0 is
// s101 and entry 99 is s2. The name s1 no longer fits into the 100 entries, yet its song file
// stays in storage.
TEST_F(ListTest, HundredAndFirstSaveDropsTheOldestLineButNotItsFile) {
  perform({{0, 0, 500}, {1, 0, 800}}, 1, 1.8);
  for (int i = 1; i <= 101; ++i) save_as("s" + std::to_string(i));
  EXPECT_EQ(app().listnumber, 100);
  EXPECT_EQ(app().Playlist[0], "s101");
  EXPECT_EQ(app().Playlist[99], "s2");
  auto lines = storage().read_lines(kPlaylistFile);
  ASSERT_TRUE(lines);
  EXPECT_EQ(lines->size(), 100u);
  EXPECT_EQ(*lines, app().Playlist);
  EXPECT_TRUE(storage().exists("s1.ini"));
}

// A page has 48 cells, so 47 names plus two saves of "dup" give 49 entries and a second page. The
// two saves stand at positions 1 and 2 and share the file dup.ini. The hold is on the second copy,
// and the confirmed delete must take out both names, which brings the list back to 47 names and
// one page.
TEST_F(ListTest, DeletingADuplicatedNameRemovesBothEntriesAndTheFile) {
  fill_list(47);
  perform({{0, 0, 500}, {1, 0, 800}}, 1, 1.8);
  save_as("dup");
  save_as("dup");
  EXPECT_EQ(app().listnumber, 49);
  EXPECT_EQ(app().AllPageNo, 2);
  open_list();
  TouchPoint p = cell_point(0, 1);
  down(0, p.x, p.y);
  frames(41);
  ASSERT_EQ(open_dialogs(), 1u);
  EXPECT_EQ(last_dialog_text(), "Are you sure DELETE " + adjust_arabic_text(std::string_view("dup")));
  up(0);
  frames(2);
  EXPECT_EQ(app().screen(), screens::music);  // the lift does not open the song
  host().dialogs.answer(DialogAnswer::yes);
  frames(1);
  EXPECT_EQ(app().listnumber, 47);
  EXPECT_EQ(app().AllPageNo, 1);
  EXPECT_EQ(app().Playlist[0], "song1");
  EXPECT_EQ(app().Playlist[46], "song47");
  EXPECT_FALSE(storage().exists("dup.ini"));
  EXPECT_EQ(storage().read_lines(kPlaylistFile)->size(), 100u);
  // The grid reacts again after the reply.
  p = cell_point(0, 0);
  tap(p.x, p.y);
  frames(1);
  EXPECT_EQ(app().screen(), screens::main);
  EXPECT_EQ(app().select, "song1");
}

// A confirmed delete removes the entry's file wherever it lies inside the
// storage folder, and nothing outside it nor any of the app's own files.
TEST_F(ListTest, DeleteRemovesTheEntrysFileInsideTheStorageOnly) {
  const auto outside = storage_path().parent_path() / "outside.ini";
  std::ofstream(outside) << "[Piano_2.0]\n";
  struct Case {
    const char* entry;
    const char* file;  // what the delete must do to it
    bool removed;
  };
  for (const Case& c : {Case{"..", "...ini", true}, Case{".", "..ini", true}, Case{"sub/song", "sub/song.ini", true},
                        Case{"../outside", "", false}, Case{"quvi2", "quvi2.ini", false}}) {
    SCOPED_TRACE(c.entry);
    if (*c.file) {
      ASSERT_TRUE(storage().write_text(c.file, "[Piano_2.0]\n"));
    }
    std::vector<std::string> lines(kPlaylistSize);
    lines[0] = c.entry;
    storage().write_lines(kPlaylistFile, lines);
    read_playlist(app());
    LocalMusicCheck(app());
    open_list();
    const TouchPoint p = cell_point(0, 0);
    down(0, p.x, p.y);
    frames(41);
    up(0);
    frames(1);
    host().dialogs.answer(DialogAnswer::yes);
    frames(1);
    EXPECT_EQ(app().listnumber, 0);
    if (*c.file) {
      EXPECT_EQ(storage().exists(c.file), !c.removed);
    }
    EXPECT_TRUE(std::filesystem::exists(outside));
    app().goto_screen(screens::main);
    frames(2);
  }
}

TEST_F(ListTest, AnsweringNoKeepsTheSong) {
  perform({{0, 0, 500}, {1, 0, 800}}, 1, 1.8);
  save_as("keep");
  open_list();
  TouchPoint p = cell_point(0, 0);
  down(0, p.x, p.y);
  frames(41);
  ASSERT_EQ(open_dialogs(), 1u);
  // While the question is open the grid ignores touches.
  up(0);
  frames(1);
  // On a grid that reacts, this tap would open the song and leave for the main screen. The
  // unchanged screen and dialog count show that the open question blocks it.
  tap(p.x, p.y);
  EXPECT_EQ(app().screen(), screens::music);
  EXPECT_EQ(open_dialogs(), 1u);
  host().dialogs.answer(DialogAnswer::no);
  frames(1);
  EXPECT_EQ(app().listnumber, 1);
  EXPECT_TRUE(storage().exists("keep.ini"));
}

// The delete question comes 40 frames after the press, not before; a finger
// lifted before then is a short touch and opens the song.
TEST_F(ListTest, TheDeleteQuestionNeedsAHoldOfFortyFrames) {
  fill_list(2);
  open_list();
  TouchPoint p = cell_point(0, 0);
  down(0, p.x, p.y);
  frames(40);  // the press frame and 39 more
  EXPECT_EQ(open_dialogs(), 0u);
  frames(1);
  EXPECT_EQ(open_dialogs(), 1u);
  up(0);
  frames(1);
  host().dialogs.answer(DialogAnswer::no);
  frames(1);
  // This press is counted from its own first frame: the finger is down for 39 frames and the lift
  // is seen in the 40th, one frame before the question would come.
  down(0, p.x, p.y);
  frames(39);
  up(0);
  frames(1);
  EXPECT_EQ(open_dialogs(), 0u);
  EXPECT_EQ(app().screen(), screens::main);
  EXPECT_EQ(app().select, "song1");
}

// Three names fill columns 0 to 2 of the first row, so column 4 is empty. The 45 held frames are
// more than the 41 that bring the question on a name, so the dialog stays away because the cell is
// empty, not because the hold is short.
TEST_F(ListTest, ShortTouchOpensAndEmptyCellsDoNothing) {
  fill_list(3);
  open_list();
  // A release and a long press on an empty cell.
  TouchPoint empty = cell_point(0, 4);
  tap(empty.x, empty.y);
  down(0, empty.x, empty.y);
  frames(45);
  up(0);
  frames(2);
  EXPECT_EQ(app().screen(), screens::music);
  EXPECT_EQ(open_dialogs(), 0u);
  // A lift outside the grid after a press on a name neither opens nor asks.
  TouchPoint p = cell_point(0, 2);
  down(0, p.x, p.y);
  frames(5);
  host().input.move(0, 20, 700);
  frames(1);
  up(0);
  frames(45);
  EXPECT_EQ(open_dialogs(), 0u);
  EXPECT_EQ(app().screen(), screens::music);
}

// The performance in key column 6 must outlive the failed open: its cell keeps 400 ms, while
// select takes the touched name and key[1] loses the 5 put there beforehand.
TEST_F(ListTest, NameWithoutFileOpensNothingButShowsTheName) {
  fill_list(2, "gone");
  perform({{0, 6, 400}, {1, 6, 900}}, 1, 1.2);
  app().key[1] = 5;
  open_list();
  TouchPoint p = cell_point(0, 1);
  tap(p.x, p.y);
  frames_until(screens::main, 3);
  EXPECT_EQ(app().select, "gone2");
  EXPECT_EQ(grid_cell(app(), 0, 6), 400);
  EXPECT_EQ(app().key[1], 0);  // the legacy note list was cleared
}

TEST_F(ListTest, ConfirmedDeleteOfAMissingFileStillRemovesTheName) {
  fill_list(2, "gone");
  open_list();
  TouchPoint p = cell_point(0, 0);
  down(0, p.x, p.y);
  frames(41);
  // The answer comes while the finger is still down, and no frame runs between it and the lift.
  host().dialogs.answer(DialogAnswer::yes);
  up(0);
  frames(2);
  EXPECT_EQ(app().listnumber, 1);
  EXPECT_EQ(app().Playlist[0], "gone2");
}

TEST_F(ListTest, UnsafeListEntryNeverTouchesAFile) {
  // A list file edited by hand: an entry naming the list file itself.
  std::vector<std::string> lines(kPlaylistSize);
  lines[0] = "Playlist";
  lines[1] = "../outside";
  storage().write_lines(kPlaylistFile, lines);
  read_playlist(app());
  LocalMusicCheck(app());
  open_list();
  for (int i = 0; i < 2; ++i) {
    // Both passes hold the first cell: once entry 0 is deleted, the second entry moves up into it.
    TouchPoint p = cell_point(0, 0);
    down(0, p.x, p.y);
    frames(41);
    host().dialogs.answer(DialogAnswer::yes);
    up(0);
    frames(2);
  }
  EXPECT_EQ(app().listnumber, 0);
  EXPECT_TRUE(storage().exists(kPlaylistFile));
  EXPECT_EQ(storage().read_lines(kPlaylistFile)->size(), 100u);
}

// 1 stands for a control that reacts, 0 for a disabled one. The fields follow the pager indices
// used by press() below, from home at 0 to END at 5.
struct PagerStates {
  int home, u10, u1, d1, d10, end;
};
PagerStates states(const App& a) { return {a.homelist, a.up10list, a.up1list, a.dn1list, a.dn10list, a.endlist}; }
void expect_states(const App& a, PagerStates want) {
  PagerStates got = states(a);
  EXPECT_EQ(got.home, want.home);
  EXPECT_EQ(got.u10, want.u10);
  EXPECT_EQ(got.u1, want.u1);
  EXPECT_EQ(got.d1, want.d1);
  EXPECT_EQ(got.d10, want.d10);
  EXPECT_EQ(got.end, want.end);
}

// The page count is the names divided by 48, rounded up and at least 1: 48 names give 1 page, 49
// give 2 and 97 give 3. On the first page the upward controls are off, and the downward ones are
// on once a second page exists.
TEST_F(ListTest, PageCountsAndControlStates) {
  struct Case {
    int names, pages;
    PagerStates first_page;
  };
  for (Case c : {Case{0, 1, {0, 0, 0, 0, 0, 0}}, Case{48, 1, {0, 0, 0, 0, 0, 0}},
                 Case{49, 2, {0, 0, 0, 1, 1, 1}}, Case{96, 2, {0, 0, 0, 1, 1, 1}},
                 Case{97, 3, {0, 0, 0, 1, 1, 1}}, Case{100, 3, {0, 0, 0, 1, 1, 1}}}) {
    SCOPED_TRACE(c.names);
    fill_list(c.names);
    // startlist outlives a visit to the screen, so each case sets it back to the top.
    app().startlist = 1;
    EXPECT_EQ(app().AllPageNo, c.pages);
    EXPECT_EQ(app().listnumber, c.names);
    open_list();
    frames(1);
    expect_states(app(), c.first_page);
    app().goto_screen(screens::main);
    frames(1);
  }
}

// startlist is the 1-based position shown in the first cell. A page step moves it by 48 and a row
// step by 6: 1 becomes 49, then 55. END goes to the start of the third page, 2 * 48 + 1 = 97.
TEST_F(ListTest, PagingThroughAHundredNames) {
  fill_list(100);
  app().startlist = 1;
  open_list();
  auto press = [&](int which) {
    const Rect& r = layout::song_list::kPagers[static_cast<size_t>(which)].r;
    tap(static_cast<float>(r.cx()), static_cast<float>(r.cy()));
  };
  press(4);  // D10: page 2
  EXPECT_EQ(app().startlist, 49);
  frames(1);
  EXPECT_EQ(app().RecentPageNo, 2);
  EXPECT_EQ(app().dn10list, 0);  // page 3 only by rows or END
  // D10 is off here, so a second press must leave startlist at 49 instead of moving it to 97.
  press(4);
  EXPECT_EQ(app().startlist, 49);
  press(3);  // D1: one row
  EXPECT_EQ(app().startlist, 55);
  EXPECT_EQ(app().RecentPageNo, 2);  // the last whole page stays
  press(5);  // END
  EXPECT_EQ(app().startlist, 97);
  frames(1);
  EXPECT_EQ(app().RecentPageNo, 3);
  expect_states(app(), {1, 1, 1, 0, 0, 0});
  // Positions 97..100 shown, then 44 empty cells.
  int numbers = 0;
  // The names read "song97" and so on, so an exact "97" matches the position number and not a
  // name.
  for (const auto& item : host().draw.last_frame())
    if (item.kind == headless::DrawItem::Kind::text && item.name == "97") ++numbers;
  EXPECT_EQ(numbers, 1);
  bool has101 = false;
  for (const auto& item : host().draw.last_frame())
    if (item.kind == headless::DrawItem::Kind::text && item.name == "101") has101 = true;
  EXPECT_FALSE(has101);
  press(1);  // U10
  EXPECT_EQ(app().startlist, 49);
  press(2);  // U1
  EXPECT_EQ(app().startlist, 43);
  press(0);  // home
  EXPECT_EQ(app().startlist, 1);
  press(2);  // disabled at the top
  EXPECT_EQ(app().startlist, 1);
  // startlist survives leaving the screen.
  press(5);
  app().goto_screen(screens::main);
  frames(1);
  open_list();
  EXPECT_EQ(app().startlist, 97);
  // A short touch on position 98 selects entry 97.
  TouchPoint p = cell_point(0, 1);
  tap(p.x, p.y);
  EXPECT_EQ(app().select, "song98");
}

TEST_F(ListTest, ScreenShowsNamesNumbersAndBackground) {
  fill_list(2);
  open_list();
  frames(1);
  bool name = false, number = false;
  for (const auto& item : host().draw.last_frame()) {
    if (item.kind == headless::DrawItem::Kind::text && item.name == "song2") name = true;
    if (item.kind == headless::DrawItem::Kind::text && item.name == "2") number = true;
  }
  EXPECT_TRUE(name);
  EXPECT_TRUE(number);
  app().goto_screen(screens::main);
  frames(1);
  // The count is taken on the main screen after one visit and compared after a second. Pictures
  // loaded for the list must be released on leaving, or the count would grow.
  int before = host().draw.loaded_pictures();
  open_list();
  frames(1);
  app().goto_screen(screens::main);
  frames(2);
  EXPECT_EQ(host().draw.loaded_pictures(), before);
}

}  // namespace
}  // namespace mk::test
