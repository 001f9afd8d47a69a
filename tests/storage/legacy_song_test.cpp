// Songs of the older plain-text layout, opened through load and loadARB.
#include <gtest/gtest.h>

#include "storage/legacy_song.h"
#include "storage/song_file.h"
#include "tests/storage/song_fixture.h"
#include "tuning/tuning.h"

namespace mk::test {
namespace {

struct Note {
  std::string key, delay;
};

// Lines of a legacy file: header, 24 flag and ratio pairs, the notes.
std::vector<std::string> legacy_lines(const std::vector<int>& lowered_old_keys, const std::vector<Note>& notes) {
  std::vector<std::string> l = {"Someone__3", "Old Song", "Rast_Do", "1/2/2015."};
  for (int n = 1; n <= 24; ++n) {
    bool low = std::find(lowered_old_keys.begin(), lowered_old_keys.end(), n) != lowered_old_keys.end();
    l.push_back(low ? "1" : "0");
    l.push_back(low ? "0.9715318" : "1");
  }
  for (const Note& n : notes) {
    l.push_back(n.key);
    l.push_back(n.delay);
  }
  return l;
}

using LegacyTest = SongTest;

TEST_F(LegacyTest, ThreeNotesBecomeGridCellsAndTheFlagsTheTuning) {
  app().ekaaa = 390;
  app().snd = "Aud";
  app().nagmteen = "Violin";
  app().sadaa = 700;
  lower_key(app(), 14);  // C3: a legacy file has no flag for it
  storage().write_lines("Old.ini", legacy_lines({2, 24}, {{"1", "0.5"}, {"2", "0.25"}, {"24", "1"}}));
  app().select = "Old";
  load(app());
  EXPECT_EQ(grid_cell(app(), 0, 0), 500);
  EXPECT_EQ(grid_cell(app(), 1, 0), 700);
  EXPECT_EQ(grid_cell(app(), 0, 15), 750);
  EXPECT_NEAR(grid_cell(app(), 1, 15), 950, 1e-9);
  EXPECT_EQ(grid_cell(app(), 0, 13), 1750);
  EXPECT_NEAR(grid_cell(app(), 1, 13), 1950, 1e-9);
  EXPECT_DOUBLE_EQ(app().music_time, 2.75);
  EXPECT_EQ(app().counttime, 3);
  EXPECT_EQ(app().MaxRow, 2);
  EXPECT_EQ(app().ekaaa, -1);
  EXPECT_EQ(app().snd, "Piano");
  EXPECT_EQ(app().nagmteen, "Violin");
  EXPECT_DOUBLE_EQ(app().sadaa, 700);
  EXPECT_EQ(app().mkam, "Rast_Do");
  EXPECT_EQ(app().dateforshare, "1/2/2015.");
  EXPECT_EQ(app().Name, "Old Song");
  EXPECT_EQ(app().select, "Old");
  for (int k = 0; k < kKeys; ++k) {
    bool low = k == 15 || k == 13 || k == 14;
    EXPECT_EQ(app().keytone[k], low ? kQuarterTone : 1.0) << k;
  }
  EXPECT_EQ(host().sound.pitch(app().InstroName[13]), kQuarterTone);
}

TEST_F(LegacyTest, LibraryFileAndOddLines) {
  ASSERT_TRUE(storage().make_folder("shareFile0/arb"));
  // A zero first delay, a key number that names no key, text where a number
  // belongs and a negative delay.
  storage().write_lines("shareFile0/arb/4.ini",
                        legacy_lines({}, {{"3", "0"}, {"99", "0.5"}, {"x", "1"}, {"5", "-2"}}));
  app().Name = "4";
  app().pageonline = 0;
  loadARB(app());
  EXPECT_EQ(grid_cell(app(), 0, 1), 1);  // the first press is not an empty cell
  EXPECT_EQ(app().counttime, 1);         // "x" reads 0 and ends the list
  EXPECT_EQ(app().MaxRow, 2);
}

TEST_F(LegacyTest, EmptyListAndTheNoteBound) {
  storage().write_lines("E.ini", legacy_lines({}, {}));
  app().select = "E";
  load(app());
  EXPECT_EQ(app().counttime, 0);
  EXPECT_EQ(app().MaxRow, 1);
  EXPECT_DOUBLE_EQ(app().music_time, 1);

  std::vector<Note> many(600, Note{"1", "0.01"});
  storage().write_lines("Many.ini", legacy_lines({}, many));
  app().select = "Many";
  load(app());
  EXPECT_EQ(app().counttime, 499);
  convert_note_list(app());
  load(app());
  EXPECT_EQ(app().counttime, 299);

  // Bytes that are no song at all read as a short legacy file.
  storage().write_text("G.ini", std::string("\x00\xff\xfe[[\n\n\n\n1e999\n-5\n", 14));
  app().select = "G";
  load(app());
  EXPECT_EQ(app().counttime, 0);
  EXPECT_EQ(app().MaxRow, 1);
}

}  // namespace
}  // namespace mk::test
