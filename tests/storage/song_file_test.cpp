// The save control, the song document and its readers.
#include <gtest/gtest.h>

#include "instruments/voices.h"
#include "rhythm/rhythm_catalogue.h"
#include "storage/song_file.h"
#include "tests/storage/song_fixture.h"
#include "text/arabic_shaping.h"
#include "tuning/tuning.h"

namespace mk::test {
namespace {

using SaveTest = SongTest;

TEST_F(SaveTest, WithoutRecordingShowsMessageInTheLanguageAndWritesNothing) {
  struct Case {
    int lang;
    const char* text;
  };
  for (Case c : {Case{2, "يمكنك حفظ المعزوفات التي قمت بتسجيلها فقط"},
                 Case{1, "You can save only the ones you recorded"}}) {
    app().lang = c.lang;
    // The refusal hangs on ChkRecord: five counted presses do not help when nothing was recorded.
    app().ChkRecord = 0;
    app().counttime = 5;
    press_save();
    ASSERT_EQ(open_dialogs(), 1u);
    EXPECT_EQ(host().dialogs.open().back().type, "message");
    EXPECT_EQ(last_dialog_text(), c.text);
    host().dialogs.answer(DialogAnswer::ok);
    frames(1);
  }
  EXPECT_EQ(app().listnumber, 0);
}

TEST_F(SaveTest, RecordingWithoutPressesDoesNothing) {
  // Unlike the unrecorded case above, neither a message nor a name prompt opens.
  perform({}, 0, 0);
  press_save();
  EXPECT_EQ(open_dialogs(), 0u);
}

TEST_F(SaveTest, PromptFollowsLanguageAndCancelOrEmptyWritesNothing) {
  // Each triple is row, key and time in milliseconds; the press count and the length in seconds
  // follow. Even rows hold presses and odd rows releases, so this is key 0 held from 500 to 800.
  perform({{0, 0, 500}, {1, 0, 800}}, 1, 1.8);
  app().lang = 1;
  press_save();
  EXPECT_EQ(last_dialog_text(), "Enter the name of the song please");
  // The cancelled dialog still carries the text "x", so a handler that looked at the text alone
  // would write x.ini.
  host().dialogs.answer(DialogAnswer::cancel, "x");
  frames(1);
  app().lang = 2;
  press_save();
  EXPECT_EQ(last_dialog_text(), "ادخل اسم المعزوفه لطفا");
  host().dialogs.answer(DialogAnswer::ok, "");
  frames(1);
  EXPECT_EQ(app().listnumber, 0);
  EXPECT_FALSE(storage().exists("x.ini"));
}

TEST_F(SaveTest, OnlyTheLatestNameDialogIsHandled) {
  perform({{0, 0, 500}, {1, 0, 800}}, 1, 1.8);
  // Two presses leave two prompts open. The first answer belongs to the superseded prompt and is
  // dropped; the second creates the file and the single list entry.
  press_save();
  press_save();
  ASSERT_EQ(open_dialogs(), 2u);
  host().dialogs.answer(DialogAnswer::ok, "first");
  frames(1);
  host().dialogs.answer(DialogAnswer::ok, "second");
  frames(1);
  EXPECT_FALSE(storage().exists("first.ini"));
  EXPECT_TRUE(storage().exists("second.ini"));
  EXPECT_EQ(app().Playlist[0], "second");
  EXPECT_EQ(app().Playlist[1], "");
}

TEST_F(SaveTest, DocumentHoldsTheExactKeysAndTexts) {
  // A fixed clock makes the saved date predictable: day, month and year without leading zeros and
  // with a closing dot.
  host().clock.set_date({2026, 3, 5, 10, 0, 0});
  perform({{0, 0, 500}, {1, 0, 800}, {0, 24, 1000}, {1, 24, 1250}}, 2, 2.25);
  app().snd = "Aud";
  app().nagmteen = "Nay";
  app().ekaaa = 380;
  // The two offsets differ on purpose. The file's "st" entry comes from eqaafix, here 250, and the
  // 9999 in stekaaa must not reach it.
  app().eqaafix = 250;
  app().stekaaa = 9999;
  save_as("Tune");

  auto text = storage().read_text("Tune.ini");
  ASSERT_TRUE(text);
  IniDocument doc = IniDocument::parse(*text);
  EXPECT_EQ(doc.read_string("Piano_2.0", "Version", ""), "v2.0");
  EXPECT_EQ(doc.read_string("Prefs", "Music Date", ""), "5/3/2026.");
  EXPECT_EQ(doc.read_string("Tool", "Music InstroName", ""), "Aud+Nay");
  EXPECT_EQ(doc.read_string("Tool", "Music Ekaa", ""), rhythm_resource_name(380));
  EXPECT_EQ(doc.read_string("ekaaa", "st", ""), "250");  // the kept offset
  EXPECT_EQ(doc.read_string("Prefs", "Music Keis", ""), "2");
  EXPECT_EQ(doc.read_string("Prefs", "Music Time", ""), "2.25");
  // Four cells, whole milliseconds, keys "k-r"; all keys natural: no Tone.
  EXPECT_EQ(doc.read_string("Keis", "0-0", ""), "500");
  // File keys are key-row while perform takes row before key, so {1, 0, 800} is stored as "0-1"
  // and {0, 24, 1000} as "24-0".
  EXPECT_EQ(doc.read_string("Keis", "0-1", ""), "800");
  EXPECT_EQ(doc.read_string("Keis", "24-0", ""), "1000");
  EXPECT_EQ(doc.read_string("Keis", "24-1", ""), "1250");
  for (const auto& s : doc.sections()) {
    if (s.name == "Keis") {
      // Empty cells are left out, not written as zeros.
      EXPECT_EQ(s.keys.size(), 4u);
    }
  }
  EXPECT_FALSE(doc.has_section("Tone"));
  EXPECT_EQ(app().Name, "Tune");
  EXPECT_EQ(app().select, "Tune");
  EXPECT_EQ(app().Playlist[0], "Tune");
  EXPECT_EQ(app().listnumber, 1);
}

TEST_F(SaveTest, SavingUnderAnExistingNameLeavesOnlyTheNewSong) {
  // The first song has more rows, another key and a lowered tone. If the second save merged into
  // the old file, "3-0" or the Tone section would still be there.
  perform({{0, 3, 100}, {1, 3, 200}, {2, 3, 300}, {3, 3, 400}}, 2, 1);
  lower_key(app(), 5);
  save_as("Same");
  // Brings key 5 back to natural, so that a Tone section found later could only be a leftover.
  Mset_off(app());
  perform({{0, 7, 100}, {1, 7, 200}}, 1, 1);
  save_as("Same");
  IniDocument doc = IniDocument::parse(storage().read_text("Same.ini").value_or(""));
  EXPECT_FALSE(doc.has_key("Keis", "3-0"));
  EXPECT_FALSE(doc.has_section("Tone"));
  EXPECT_TRUE(doc.has_key("Keis", "7-1"));
  // The file is replaced but the list is not searched for duplicates: the name is put in again and
  // stands twice.
  EXPECT_EQ(app().Playlist[0], "Same");
  EXPECT_EQ(app().Playlist[1], "Same");
}

TEST_F(SaveTest, UnsafeNamesAreRefusedWithAMessage) {
  perform({{0, 0, 500}, {1, 0, 800}}, 1, 1.8);
  std::string long_name(201, 'a');
  // Path separators and parent folders, names of dots or blanks, control characters, certain whole
  // words that are refused although their characters are fine, and a name one byte over the limit.
  const std::vector<std::string> bad = {"a/b", "../x", "a\\b", ".", "..", "   ", "x\x01y", "tab\tname",
                                        "Playlist", "quvi2", "LASTMM", "upload", long_name};
  for (int lang : {2, 1}) {
    app().lang = lang;
    for (const std::string& name : bad) {
      SCOPED_TRACE(name);
      save_as(name);
      ASSERT_EQ(open_dialogs(), 1u);
      EXPECT_EQ(host().dialogs.open().back().type, "message");
      EXPECT_FALSE(last_dialog_text().empty());
      host().dialogs.answer(DialogAnswer::ok);
      frames(1);
    }
  }
  EXPECT_EQ(app().listnumber, 0);
  // The list file still has its 100 lines after the 26 refusals.
  EXPECT_EQ(storage().read_lines(kPlaylistFile)->size(), 100u);
  EXPECT_FALSE(storage().exists("a/b.ini"));
  // This is the file that the name "." would produce once the extension is added.
  EXPECT_FALSE(storage().exists("..ini"));
  EXPECT_FALSE(storage().exists(long_name + ".ini"));
  // 200 bytes is still a name.
  save_as(std::string(200, 'a'));
  EXPECT_EQ(open_dialogs(), 0u);
  EXPECT_TRUE(storage().exists(std::string(200, 'a') + ".ini"));
}

TEST_F(SaveTest, ArabicNameIsShapedForFileListAndDisplay) {
  perform({{0, 0, 500}, {1, 0, 800}}, 1, 1.8);
  const std::string typed = "سماعي";
  save_as(typed);
  // The name is shaped once on saving, and the same shaped text serves as display name, list entry
  // and file name. If one of them kept the typed form, the list entry would no longer lead to the
  // file.
  std::string shaped = adjust_arabic_text(std::string_view(typed));
  EXPECT_EQ(app().Name, shaped);
  EXPECT_EQ(app().Playlist[0], shaped);
  EXPECT_TRUE(storage().exists(shaped + ".ini"));
}

// Record, save, change everything, open again from the list.
TEST_F(SaveTest, RoundTripRestoresThePerformance) {
  // Three presses: key 0 twice in rows 0 to 3 and key 15 once in rows 0 and 1. That gives the
  // count of 3 and the 4 rows expected after loading.
  perform({{0, 0, 500}, {1, 0, 800}, {0, 15, 900}, {1, 15, 1100}, {2, 0, 1500}, {3, 0, 1700}}, 3, 2.7);
  app().snd = "Aud";
  give_intrument(app());
  app().nagmteen = "Violin";
  give_intrument1(app());
  lower_key(app(), 14);
  lower_key(app(), 2);
  // A maqam name the main screen does not turn into a preset on entry, so
  // that the tuning seen there is the file's.
  app().mkam = "Rast_custom";
  app().ekaaa = 390;
  app().E_vol = 55;
  app().S_vol = 0.75;
  app().ES_vol = 1.1;
  app().eqaafix = 320;
  app().sadaa = 700;
  save_as("Trip");

  // Another state entirely.
  perform({{0, 9, 100}, {1, 9, 200}, {2, 9, 300}, {3, 9, 400}, {4, 9, 500}, {5, 9, 600}, {6, 9, 700}, {7, 9, 800}}, 4, 9);
  app().snd = "Piano";
  // The second voice table is filled for "Gitar" before the name is emptied, so names and tables
  // both differ from the saved song and loading has to restore each of them.
  app().nagmteen = "Gitar";
  give_intrument1(app());
  app().nagmteen = "";
  give_intrument(app());
  Mset_off(app());
  app().mkam = "none";
  app().ekaaa = -1;
  app().E_vol = 100;
  app().S_vol = 1;
  app().ES_vol = 1;
  app().stekaaa = 0;
  app().sadaa = 1000;
  app().select = "none";

  open_list();
  TouchPoint p = cell_point(0, 0);
  tap(p.x, p.y);
  frames_until(screens::main, 3);

  EXPECT_EQ(app().snd, "Aud");
  EXPECT_EQ(app().nagmteen, "Violin");
  // Both voice tables are loaded, not only the names.
  for (int k = 0; k < kKeys; ++k) {
    EXPECT_EQ(app().sound().name(app().InstroName[k]), "Aud" + std::to_string(k));
    EXPECT_EQ(app().sound().name(app().InstroName_[k]), "Violin" + std::to_string(k));
  }
  EXPECT_EQ(app().ToneType_, 1);
  EXPECT_EQ(app().ToneRepeat_, 1);
  EXPECT_EQ(app().mkam, "Rast_custom");
  EXPECT_EQ(app().ekaaa, 390);
  EXPECT_DOUBLE_EQ(app().E_vol, 55);
  EXPECT_DOUBLE_EQ(app().S_vol, 0.75);
  EXPECT_DOUBLE_EQ(app().ES_vol, 1.1);
  // The saved eqaafix of 320 comes back as the live offset, although stekaaa was set to 0 in
  // between.
  EXPECT_DOUBLE_EQ(app().stekaaa, 320);
  EXPECT_DOUBLE_EQ(app().sadaa, 700);
  EXPECT_DOUBLE_EQ(app().music_time, 2.7);
  EXPECT_EQ(app().counttime, 3);
  EXPECT_EQ(app().MaxRow, 4);
  EXPECT_EQ(app().select, "Trip");
  for (int k = 0; k < kKeys; ++k) {
    SCOPED_TRACE(k);
    bool low = k == 14 || k == 2;
    EXPECT_EQ(app().keytone[k], low ? kQuarterTone : 1.0);
    EXPECT_EQ(tonekey_sub(app(), flag_of_key(k)), low ? 1 : 0);
  }
  EXPECT_EQ(tonekey_sub(app(), 25), 1);
  EXPECT_EQ(grid_cell(app(), 0, 0), 500);
  EXPECT_EQ(grid_cell(app(), 3, 0), 1700);
  EXPECT_EQ(grid_cell(app(), 1, 15), 1100);
  for (int r = 0; r < 8; ++r) EXPECT_EQ(grid_cell(app(), r, 9), 0) << r;
  // The lowered pitch must reach the sound host too, not just the app's own tone table.
  EXPECT_EQ(host().sound.pitch(app().InstroName[14]), kQuarterTone);
}

// The whole way through the app: record with the record control and a
// finger on the keyboard, save, record something else, open the song.
TEST_F(SaveTest, RecordedPerformanceComesBackFromTheList) {
  // One control both starts and ends a recording, so these taps work in pairs; record is 0 after
  // the second.
  auto record_tap = [&] { tap(layout::main_record.x, layout::main_record.y); };
  // Holds a finger at x for the given number of frames. The frame after lifting lets the app see
  // the release before the next step.
  auto key_tap = [&](float x, int held) {
    down(0, x, 650);
    frames(held);
    up(0);
    frames(1);
  };
  record_tap();
  // Moves the first press away from time zero, since a cell of 0 means empty.
  frames(10);
  key_tap(45, 20);   // C1
  frames(5);
  key_tap(130, 10);  // D1
  record_tap();
  ASSERT_EQ(app().record, 0);
  ASSERT_EQ(app().counttime, 2);
  double c1_press = grid_cell(app(), 0, 0), c1_release = grid_cell(app(), 1, 0);
  double d1_press = grid_cell(app(), 0, 1);
  // Guards the comparison at the end: without real, ordered times, two empty grids would match as
  // well.
  ASSERT_GT(c1_press, 0);
  ASSERT_GT(c1_release, c1_press);
  int rows = app().MaxRow;
  double length = app().music_time;
  save_as("Live");

  record_tap();
  key_tap(300, 5);
  record_tap();
  // The second recording must change this cell, or finding the old value later would prove
  // nothing.
  ASSERT_NE(grid_cell(app(), 0, 0), c1_press);

  open_list();
  TouchPoint p = cell_point(0, 0);
  tap(p.x, p.y);
  frames_until(screens::main, 3);
  // Compared exactly, so the whole milliseconds in the file must lose nothing of the recorded
  // times.
  EXPECT_EQ(grid_cell(app(), 0, 0), c1_press);
  EXPECT_EQ(grid_cell(app(), 1, 0), c1_release);
  EXPECT_EQ(grid_cell(app(), 0, 1), d1_press);
  EXPECT_EQ(app().counttime, 2);
  EXPECT_EQ(app().MaxRow, rows);
  EXPECT_DOUBLE_EQ(app().music_time, length);
  EXPECT_EQ(app().select, "Live");
}

TEST_F(SaveTest, SecondVoiceOffStaysOff) {
  perform({{0, 0, 500}, {1, 0, 800}}, 1, 1.8);
  app().nagmteen = "";
  save_as("Solo");
  // Sets another second voice before loading, so the empty value must come from the file and not
  // from what was there before.
  app().nagmteen = "Violin";
  app().select = "Solo";
  load(app());
  EXPECT_EQ(app().nagmteen, "");
}

using ReadTest = SongTest;

TEST_F(ReadTest, AbsentKeysTakeTheDefaults) {
  // Every value set here differs from its default, so the checks can tell a value that was kept
  // from one that was reset.
  app().snd = "Gitar";
  app().mkam = "Saba_Re";
  app().MaxRow = 0;
  app().counttime = 7;
  app().music_time = 3.5;
  app().sadaa = 900;
  app().ekaaa = 400;
  app().E_vol = 30;
  app().S_vol = 0.2;
  app().ES_vol = 0.9;
  app().stekaaa = 77;
  app().eqaafix = 3500;
  lower_key(app(), 4);
  write_file("Bare.ini", "[Piano_2.0]\nVersion=v2.0\n");
  app().select = "Bare";
  load(app());
  // A missing entry has one of two effects. The first voice, maqam, press count and length stay as
  // they were, while the second voice, rhythm, volumes, offsets and tuning go back to defaults, so
  // settings of the previous song do not leak into this one.
  EXPECT_EQ(app().snd, "Gitar");
  EXPECT_EQ(app().nagmteen, "");
  EXPECT_EQ(app().mkam, "Saba_Re");
  EXPECT_EQ(app().counttime, 7);
  EXPECT_DOUBLE_EQ(app().music_time, 3.5);
  EXPECT_DOUBLE_EQ(app().sadaa, 1);
  EXPECT_EQ(app().ekaaa, -1);
  EXPECT_DOUBLE_EQ(app().E_vol, 100);
  EXPECT_DOUBLE_EQ(app().S_vol, 1);
  EXPECT_DOUBLE_EQ(app().ES_vol, 1);
  EXPECT_DOUBLE_EQ(app().stekaaa, 0);
  EXPECT_DOUBLE_EQ(app().eqaafix, 0);  // the song's own offset, not the one before
  EXPECT_EQ(app().keytone[4], 1);  // no Tone entry: natural
  EXPECT_EQ(app().dateforshare, "22/12/2026.");

  // Without "Music Name" the name is the current one shaped, and the open
  // shapes it once more.
  const std::string arabic = "\u0633\u0644\u0627\u0645";
  write_file(arabic + ".ini", "[Piano_2.0]\nVersion=v2.0\n");
  app().select = arabic;
  load(app());
  // Shaping is not idempotent: a second pass over this word changes it again, as the next check
  // shows. Removing either pass would therefore change the resulting name.
  EXPECT_EQ(app().select, adjust_arabic_text(std::string_view(adjust_arabic_text(std::string_view(arabic)))));
  EXPECT_NE(app().select, adjust_arabic_text(std::string_view(arabic)));
}

TEST_F(ReadTest, ToneValuesOtherThanOneLowerTheKey) {
  struct Case {
    const char* line;
    bool low;
  };
  // The number in the file acts as a switch and not as the ratio: 0.5 lowers the key to the same
  // 0.9715318 as 0.97 does. A value of 1 or no entry means natural.
  for (Case c : {Case{"Key14Tone=0.97", true}, Case{"Key14Tone=0.5", true}, Case{"Key14Tone=1", false},
                 Case{"", false}}) {
    SCOPED_TRACE(c.line);
    write_file("T.ini", std::string("[Piano_2.0]\nVersion=v2.0\n[Tone]\n") + c.line + "\n");
    app().select = "T";
    // Runs on the state of the previous case, so the third one also shows that loading lifts a key
    // that the second had lowered.
    load(app());
    EXPECT_EQ(app().keytone[14], c.low ? 0.9715318 : 1.0);
    EXPECT_EQ(tonekey_sub(app(), 25), c.low ? 1 : 0);
  }
}

TEST_F(ReadTest, LibrarySongTrimsRowsLocalSongKeepsThem) {
  // Declares 40 rows but uses key 5 in rows 10 and 11 only. The local song keeps the 40, while the
  // library song is cut after its last used row, 11, which makes 12.
  const std::string doc = "[Piano_2.0]\nVersion=v2.0\n[Prefs]\nMusic Row=40\n[Keis]\n5-11=3000\n5-10=2000\n";
  write_file("Rows.ini", doc);
  ASSERT_TRUE(storage().make_folder("shareFile1/arb"));
  write_file("shareFile1/arb/12.ini", doc);
  app().select = "Rows";
  load(app());
  EXPECT_EQ(app().MaxRow, 40);
  EXPECT_EQ(grid_cell(app(), 11, 5), 3000);
  // loadARB builds its path from two fields: pageonline picks the shareFile folder and Name the
  // file, here shareFile1/arb/12.ini.
  app().Name = "12";
  app().pageonline = 1;
  loadARB(app());
  EXPECT_EQ(app().MaxRow, 12);
  EXPECT_EQ(grid_cell(app(), 10, 5), 2000);
}

// A song file that an editor saved with a byte-order mark is still a song
// of the current format, local or from the library.
TEST_F(ReadTest, AByteOrderMarkDoesNotMakeALegacySong) {
  const std::string doc =
      "\xEF\xBB\xBF[Piano_2.0]\nVersion=v2.0\n[Tool]\nMusic InstroName=Violin\n"
      "[Prefs]\nMusic Time=4.5\nMusic Row=2\n[Keis]\n3-0=700\n3-1=900\n";
  write_file("Bom.ini", doc);
  ASSERT_TRUE(storage().make_folder("shareFile0/arb"));
  write_file("shareFile0/arb/3.ini", doc);
  for (bool library : {false, true}) {
    SCOPED_TRACE(library);
    // Clears the voice and the grid before each turn, otherwise the library turn could pass on
    // what the local one left behind.
    app().snd = "Piano";
    grid_clear(app());
    if (library) {
      app().Name = "3";
      app().pageonline = 0;
      loadARB(app());
    } else {
      app().select = "Bom";
      load(app());
    }
    EXPECT_EQ(app().snd, "Violin");
    EXPECT_DOUBLE_EQ(app().music_time, 4.5);
    EXPECT_EQ(grid_cell(app(), 1, 3), 900);
  }
}

TEST_F(ReadTest, MissingFileChangesNothing) {
  perform({{0, 0, 500}, {1, 0, 800}}, 1, 1.8);
  app().select = "nowhere";
  load(app());
  // The name follows the selection even though no file was found; the grid is what must stay
  // untouched.
  EXPECT_EQ(app().Name, "nowhere");
  EXPECT_EQ(grid_cell(app(), 0, 0), 500);
  app().Name = "77";
  app().pageonline = 0;
  loadARB(app());
  EXPECT_EQ(grid_cell(app(), 0, 0), 500);
}

TEST_F(ReadTest, DamagedDocumentsOpenSafely) {
  // Covers numbers far out of range, a negative row count, "nan", key and row numbers beyond the
  // grid, text where a number belongs, raw bytes, and instrument names that are empty or unknown.
  const std::vector<std::string> docs = {
      "[Piano_2.0]\n[Prefs]\nMusic Row=1e12\nMusic Keis=-5\nMusic Time=nan\n[Keis]\n99999999-0=5\n3-99999999=5\n3-0=abc\n4-0=-20\n2-0=600\n",
      "[Piano_2.0]\n[Prefs]\nMusic Row=-3\n[Keis]\n0-0=100\n",
      std::string("[Piano_2.0]\n\x01\xff\xfe garbage [[[\n=\n[Tool]\nMusic InstroName=+\n"),
      "[Piano_2.0]\n[Tool]\nMusic InstroName=Nobody+Else\n[ekaaa]\nname=1e300\nsadaa=x\n",
  };
  for (const std::string& d : docs) {
    SCOPED_TRACE(d);
    write_file("Bad.ini", d);
    app().select = "Bad";
    load(app());
    // Whatever the file declares, even 1e12 rows, MaxRow has to end between 0 and kMaxSongRows.
    EXPECT_GE(app().MaxRow, 0);
    EXPECT_LE(app().MaxRow, kMaxSongRows);
    EXPECT_GE(app().counttime, 0);
  }
  // The first document's one good cell is read; the others are not cells.
  write_file("Bad.ini", docs[0]);
  // The loop left the last document loaded, so the first is opened again before its cells are
  // checked.
  app().select = "Bad";
  load(app());
  // "2-0=600" is key 2 in row 0. Its neighbours "3-0=abc" and "4-0=-20" become empty cells and do
  // not stop the reading.
  EXPECT_EQ(grid_cell(app(), 0, 2), 600);
  EXPECT_EQ(grid_cell(app(), 0, 3), 0);
  EXPECT_EQ(grid_cell(app(), 0, 4), 0);
}

TEST(SplitLoad, Pieces) {
  struct Case {
    const char* sep;
    const char* text;
    bool drop;
    std::vector<std::string> want;
  };
  // Text without the separator gives two "0" pieces and not the text itself, which callers have to
  // allow for. The flag drops empty pieces: "a++b" gives three pieces without it and two with it.
  // A longer separator such as "__" is matched as a whole.
  const std::vector<Case> cases = {
      {"+", "Piano+Aud", false, {"Piano", "Aud"}},
      {"__", "abc", false, {"0", "0"}},
      {"+", "a++b", false, {"a", "", "b"}},
      {"+", "a++b", true, {"a", "b"}},
      {"+", "+", false, {"", ""}},
      {"__", "x__y__z", false, {"x", "y", "z"}},
  };
  for (const Case& c : cases) EXPECT_EQ(split_load(c.sep, c.text, c.drop), c.want) << c.text;
}

TEST(SongName, Rules) {
  EXPECT_TRUE(song_name_ok("My song 1"));
  EXPECT_TRUE(song_name_ok("a.b"));
  // Dots are refused only when they make up the whole name, as "." and ".." do in the test of
  // refused names.
  EXPECT_TRUE(song_name_ok("...x"));
  EXPECT_TRUE(song_name_ok("Playlist2"));
  EXPECT_FALSE(song_name_ok(""));
  EXPECT_FALSE(song_name_ok("a\x7f"));
  // U+0085 is a control character that takes two bytes in UTF-8, so a check for single bytes below
  // 0x20 would let it through.
  EXPECT_FALSE(song_name_ok("a\xc2\x85"));
  EXPECT_FALSE(song_name_ok("playlist0"));
  EXPECT_EQ(music_date({2026, 3, 5, 0, 0, 0}), "5/3/2026.");
  EXPECT_EQ(music_date({2027, 11, 30, 0, 0, 0}), "30/11/2027.");
}

TEST_F(ReadTest, OutOfRangeKeysChangeNothing) {
  // Numbers just outside the range on both sides have to return without writing to a tone; every
  // key stays natural.
  OldToNewTone1(app(), -1);
  OldToNewTone1(app(), 25);
  OldToNewTone2(app(), 25);
  for (int k = 0; k < kKeys; ++k) EXPECT_EQ(app().keytone[k], 1);
}

}  // namespace
}  // namespace mk::test
