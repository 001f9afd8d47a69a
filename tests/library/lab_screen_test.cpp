/*
 * Plays the library screen through a headless host. Each test enters a page, taps at layout
 * positions, queues network replies and steps frames, then reads the outcome back from the
 * screen's objects, the stored ini files, the dialogs, the recorded requests and the drawn items.
 * Time moves only in frames, so a queued reply, a retry or a screen change shows up only after the
 * frames that carry it. Page 0 opens dialogs on its first entry, which is why many tests answer
 * them before they touch a row. List and like files are often written directly, and such a change
 * reaches the rows through a rebuild.
 */
#include <gtest/gtest.h>

#include "library/catalogue.h"
#include "platform/zip.h"
#include "tests/library/lab_fixture.h"

namespace mk::test {
namespace {

namespace lay = layout::library;

// The unpacked files are checked first, then the dialogs are answered and the like request is
// read. The second half proves the "once": it deletes song 5, leaves, enters again, and expects
// the song to stay missing and no waiting dialog to appear.
TEST_F(LabTest, FirstEntryUnpacksTheBuiltInCollectionOnce) {
  enter_lab(0);
  EXPECT_TRUE(storage().exists("update0.zip"));
  EXPECT_TRUE(storage().exists("shareFile0/arb/5.ini"));
  EXPECT_EQ(upd().gridd.size(), 5u);
  EXPECT_EQ(app().roomcomefrom, screens::main);
  ASSERT_FALSE(host().dialogs.open().empty());
  EXPECT_NE(host().dialogs.open().front().text.find("انتظر"), std::string::npos);
  while (host().dialogs.answer(DialogAnswer::ok)) {}
  frames(2);
  // The body has to match to the letter. Its limit of 5 equals the number of rows the list has
  // just shown, and onlinee=0 goes with page 0.
  const auto* req = last_request(kLikeCounts);
  ASSERT_NE(req, nullptr);
  EXPECT_EQ(req->method, "POST");
  EXPECT_EQ(req->body, "hash=12345&limit=5&onlinee=0");

  // A song removed from the storage shows that later entries do not unpack again.
  storage().remove("shareFile0/arb/5.ini");
  Rect b = lay::kBack;
  tap(static_cast<float>(b.cx()), static_cast<float>(b.cy()));
  frames_until(screens::main, 5);
  enter_lab(0);
  EXPECT_FALSE(storage().exists("shareFile0/arb/5.ini"));
  EXPECT_TRUE(host().dialogs.open().empty());
}

// Runs on the real shipped zip instead of the one the fixture builds, and is skipped where that
// zip is absent. The archive is unpacked by hand, then LoadPlaylistShare writes the list file that
// the checks read.
TEST_F(LabTest, TheShippedCollectionHoldsCurrentAndOlderSongs) {
  std::filesystem::path shipped = test_assets() / "update.zip";
  if (!std::filesystem::exists(shipped)) GTEST_SKIP() << "no shipped update.zip in " << test_assets();
  ASSERT_TRUE(storage().write_text("u.zip", read_file(shipped).value_or("")));
  EXPECT_EQ(extract_zip(storage(), "u.zip", ""), 5);
  LoadPlaylistShare(app(), 0);
  IniFile f(storage(), list_file(0));
  // List keys count from 0 while song files count from 1, so t0_4 is the title of song 5 and
  // maxmax0 is the number of songs. The t2_ keys hold the country class and the t3_ keys the maqam
  // class: t2_2 = 3 puts song 3 in country 3, and t3_4 = 8 puts song 5 in maqam 8, as the class
  // filter test also expects.
  EXPECT_EQ(f.read_real("tt", "maxmax0", 0), 5);
  for (int i = 0; i < 5; ++i) EXPECT_NE(f.read_string("tt", "t0_" + std::to_string(i), ""), "") << i;
  EXPECT_EQ(f.read_real("tt", "t3_0", -1), 4);  // Rast
  EXPECT_EQ(f.read_real("tt", "t3_2", -1), 2);  // Hujaz, older layout
  EXPECT_EQ(f.read_string("tt", "t2_2", ""), "3");
  EXPECT_EQ(f.read_real("tt", "t3_4", -1), 8);
}

// Four kinds of reply count as failures: a request that did not complete, a status of 500 even
// with a usable body, an empty body, and an error text under status 200. Each one leads to exactly
// one new request.
TEST_F(LabTest, LikeCountsRetryOneFrameLaterWhileTheScreenIsOpen) {
  enter_lab(0);
  frames(2);
  ASSERT_EQ(sent(kLikeCounts), 1);
  struct Case {
    bool completed;
    int status;
    const char* body;
  } failures[] = {{false, 0, ""}, {true, 500, "1,2"}, {true, 200, ""}, {true, 200, "IOException\n"}};
  // The request made on entry is the first. Four failures raise the count to 5, and the good reply
  // after them must leave it there.
  int expected = 1;
  for (const auto& f : failures) {
    host().net.queue_reply({"POST", kLikeCounts, f.completed, f.status, f.body});
    // The two single frames separate arrival from retry. The first must not send anything yet, the
    // second must; stepping both at once would hide a retry that came a frame early.
    frames(1);  // the reply arrives
    EXPECT_EQ(sent(kLikeCounts), expected) << f.body;
    frames(1);  // one frame later: sent again
    EXPECT_EQ(sent(kLikeCounts), ++expected) << f.body;
  }
  // The part before "__" holds likes in song order, the part after it the numbers of songs that
  // have a sheet. Here song 1 gets 4 likes and song 5 gets 7, and the 5 after "__" sets notat on
  // row index 4. The 9 matches none of the five rows and must do no harm.
  host().net.queue_reply({"POST", kLikeCounts, true, 200, "4,1,0,0,7__5,9"});
  frames(3);
  EXPECT_EQ(sent(kLikeCounts), expected);
  EXPECT_EQ(upd().gridd[0].likes, 4);
  EXPECT_EQ(upd().gridd[4].likes, 7);
  EXPECT_EQ(upd().gridd[4].notat, 1);

  // After leaving the screen a failed reply is not retried.
  host().net.queue_reply({"POST", kLikeCounts, false, 0, ""});
  Rect b = lay::kBack;
  down(0, static_cast<float>(b.cx()), static_cast<float>(b.cy()));
  frames(1);
  up(0);
  frames(1);
  frames(3);
  EXPECT_EQ(app().screen(), screens::main);
  EXPECT_EQ(sent(kLikeCounts), expected);
}

// ChkRecord and spedmusic start away from their normal values so that the reset to 0 and 100 on
// opening can be seen.
TEST_F(LabTest, OpeningASongLoadsItAndReturns) {
  enter_lab(0);
  while (host().dialogs.answer(DialogAnswer::ok)) {}
  app().ChkRecord = 1;
  app().spedmusic = 70;
  tap(900, row_y(1));
  frames_until(screens::main, 5);
  EXPECT_EQ(app().ChkRecord, 0);
  EXPECT_EQ(app().spedmusic, 100);
  // A tap on row index 1 gives song number 2: num0 and Name count from 1, selsel from 0.
  EXPECT_EQ(app().num0, 2);
  EXPECT_EQ(app().selsel, 1);
  EXPECT_EQ(app().Name, "2");
  EXPECT_GT(app().MaxRow, 1);
  EXPECT_EQ(app().mkamSelect, "Ajam");
  // The older-layout song opens too.
  enter_lab(0);
  // No dialogs are answered before this tap, because the waiting dialog belongs to the first entry
  // alone. Row index 2 is song 3.
  tap(900, row_y(2));
  frames_until(screens::main, 5);
  EXPECT_EQ(app().num0, 3);
  EXPECT_GT(app().counttime, 0);
}

// A release opens the song only while the finger has moved less than 8 from where it went down: 7
// to either side still opens, 8 does not. The vertical offset is 0 in all of these cases.
TEST_F(LabTest, TapsAndDrags) {
  struct Case {
    float dx, dy;
    bool opens;
  } cases[] = {{0, 0, true}, {7, 0, true}, {-7, 0, true}, {8, 0, false}, {-8, 0, false}, {20, 0, false}};
  for (const auto& c : cases) {
    // Each case needs the main screen first. A case that opens a song ends there by itself, while
    // one that does not is led back by the block at the end of the loop.
    enter_lab(0);
    while (host().dialogs.answer(DialogAnswer::ok)) {}
    down(0, 900, row_y(0));
    frames(1);
    host().input.down(0, 900 + c.dx, row_y(0) + c.dy);
    frames(1);
    // This has to come after the frame that handles the move and before the release. The move may
    // set the list gliding, and a gliding list refuses to open a song for a reason of its own.
    list().pyd = 0;  // only the distance rule under test
    up(0);
    frames(3);
    EXPECT_EQ(app().screen() == screens::main, c.opens) << c.dx << "," << c.dy;
    if (app().screen() == screens::lab) {
      Rect b = lay::kBack;
      tap(static_cast<float>(b.cx()), static_cast<float>(b.cy()));
      frames_until(screens::main, 5);
    }
  }
}

// Three presses that do not move the finger and still must not open a song, each stopped by a
// different rule. The app stays in the library throughout, so the cases can follow each other
// without entering again.
TEST_F(LabTest, AGlidingListOrALongPressOrARowlessPressDoesNotOpen) {
  enter_lab(0);
  while (host().dialogs.answer(DialogAnswer::ok)) {}
  // Below the last of five rows.
  tap(900, row_y(5) + 10);
  frames(2);
  EXPECT_EQ(app().screen(), screens::lab);
  // Held too long.
  down(0, 900, row_y(0));
  // The finger stays on a valid row and does not move, so only the length of the press can refuse
  // it.
  frames(20);
  up(0);
  frames(2);
  EXPECT_EQ(app().screen(), screens::lab);
  // The list still glides.
  down(0, 900, row_y(0));
  frames(1);
  // The speed is set while the finger is down, so the release finds the list moving although the
  // finger itself did not.
  list().pyd = -3;
  up(0);
  frames(2);
  EXPECT_EQ(app().screen(), screens::lab);
}

TEST_F(LabTest, LikeAndUnlike) {
  enter_lab(0);
  while (host().dialogs.answer(DialogAnswer::ok)) {}
  // The two files give song 1 three likes and no press, and song 2 a press but a count of 0. That
  // second state is what makes an unlike at zero possible. The rebuild below brings both files
  // into the rows.
  storage().write_text(like_count_file(0), "[qq]\nn1=3\nn2=0\n");
  storage().write_text(like_press_file(0), "[pp]\nl2=1\n");
  upd().rebuild("");
  // At x 120 a tap hits the like button of a row instead of opening the song. The request path
  // ends in the page number, and the name in the body is the song number, not the row index.
  tap(120, row_y(0));
  const auto* like = last_request("/quvinet/db/addscorequvi0.php");
  ASSERT_NE(like, nullptr);
  EXPECT_EQ(like->body, "name=1&hash=12345");
  EXPECT_EQ(upd().gridd[0].likes, 4);
  EXPECT_EQ(ini_value(like_press_file(0), "pp", "l1"), 1);
  EXPECT_EQ(ini_value(like_count_file(0), "qq", "n1"), 4);
  // Unliking at 0 stays 0.
  tap(120, row_y(1));
  // An unlike goes to its own path, which on page 0 has one more 0 at the end than the like path.
  // The count is held at 0 rather than going to -1, both in the row and in the file.
  const auto* unlike = last_request("/quvinet/db/addscorequvi00.php");
  ASSERT_NE(unlike, nullptr);
  EXPECT_EQ(unlike->body, "name=2&hash=12345");
  EXPECT_EQ(upd().gridd[1].likes, 0);
  EXPECT_EQ(upd().gridd[1].liked, 0);
  EXPECT_EQ(ini_value(like_press_file(0), "pp", "l2"), 0);
  EXPECT_EQ(ini_value(like_count_file(0), "qq", "n2"), 0);
  // Without a connection nothing changes.
  host().net.set_connected(false);
  // The connection is checked before anything is changed, so the row keeps its state and the user
  // gets a message instead.
  tap(120, row_y(2));
  EXPECT_EQ(upd().gridd[2].liked, 0);
  EXPECT_EQ(host().dialogs.open().back().text, "Check your connection internet");
  EXPECT_EQ(app().screen(), screens::lab);
}

// A row that jumped away under the finger would make the next tap hit another song, so a like
// changes the number in place and the new order waits for the next rebuild.
TEST_F(LabTest, LikingWhileSortedByLikesDoesNotMoveTheRow) {
  enter_lab(1);
  storage().write_text(list_file(1), "[tt]\nt0_0=a\nt0_1=b\nmaxmax0=2\n");
  // Equal counts keep the songs in number order, giving 1, 2. The like below makes it 5 against 6,
  // which puts song 2 first once the list is rebuilt.
  storage().write_text(like_count_file(1), "[qq]\nn1=5\nn2=5\n");
  tap(static_cast<float>(lay::kTabLikes.cx()), static_cast<float>(lay::kTabLikes.cy()));
  EXPECT_EQ(app().labsel, 1);
  upd().rebuild("");
  ASSERT_EQ(numbers(), (std::vector<int>{1, 2}));
  tap(120, row_y(1));
  EXPECT_EQ(last_request("/quvinet/db/addscorequvi1.php")->body, "name=2&hash=12345");
  EXPECT_EQ(numbers(), (std::vector<int>{1, 2}));
  EXPECT_EQ(upd().gridd[1].likes, 6);
  upd().rebuild("");
  EXPECT_EQ(numbers(), (std::vector<int>{2, 1}));
  // The tab sorts the list on its own, without a rebuild from the test.
  tap(static_cast<float>(lay::kTabNumber.cx()), static_cast<float>(lay::kTabNumber.cy()));
  EXPECT_EQ(numbers(), (std::vector<int>{1, 2}));
}

// Walks through the filters in one go, since each step also checks that the one before it no
// longer applies: the fruitless search must not empty the country class, and country class 3 must
// not carry over into maqam mode.
TEST_F(LabTest, SearchClassesAndModeToggle) {
  enter_lab(0);
  while (host().dialogs.answer(DialogAnswer::ok)) {}
  Rect s = lay::kBottom[0].r;
  tap(static_cast<float>(s.cx()), static_cast<float>(s.cy()));
  ASSERT_EQ(host().dialogs.open().back().text, "أدخل كلمة البحث");
  // The typed text starts with two spaces, and the search has to keep the word without them. Only
  // song 4 matches.
  host().dialogs.answer(DialogAnswer::ok, "  صبا");
  frames(1);
  EXPECT_EQ(app().search, "صبا");
  EXPECT_EQ(numbers(), (std::vector<int>{4}));
  tap(static_cast<float>(s.cx()), static_cast<float>(s.cy()));
  host().dialogs.answer(DialogAnswer::ok, "غير موجود");
  frames(1);
  EXPECT_TRUE(numbers().empty());
  // A country class rebuilds without search.
  Rect c3 = lay::country_class(3);
  tap(static_cast<float>(c3.cx()), static_cast<float>(c3.cy()));
  // tas0 holds the chosen class in both modes. The mode button therefore has to set it back to 0,
  // or class 3 would be read as a maqam.
  EXPECT_EQ(app().tas0, 3);
  EXPECT_EQ(numbers(), (std::vector<int>{3}));
  // Maqam mode starts at class 0 (Ajam): no song of the collection is Ajam.
  Rect m = lay::kBottom[1].r;
  tap(static_cast<float>(m.cx()), static_cast<float>(m.cy()));
  EXPECT_EQ(app().TasCountry, 0);
  EXPECT_EQ(app().tas0, 0);
  EXPECT_TRUE(numbers().empty());
  Rect c8 = lay::maqam_class(8);
  tap(static_cast<float>(c8.cx()), static_cast<float>(c8.cy()));
  EXPECT_EQ(numbers(), (std::vector<int>{5}));
  Rect c5 = lay::maqam_class(5);
  tap(static_cast<float>(c5.cx()), static_cast<float>(c5.cy()));
  EXPECT_EQ(numbers(), (std::vector<int>{2}));
}

TEST_F(LabTest, ScrollingIsBoundedAndKeptPerPage) {
  enter_lab(1);
  {
    // The block ends the life of this writer before the rebuild reads the same file. Twenty titles
    // and maxmax0 = 20 make the list far longer than the screen.
    IniFile f(storage(), list_file(1));
    for (int i = 0; i < 20; ++i) f.write_string("tt", "t0_" + std::to_string(i), "s");
    f.write_real("tt", "maxmax0", 20);
  }
  upd().rebuild("");
  // The lowest position for 20 rows: 344 - 1120 = -776. The list moves up by going negative, so
  // staying within the limit means not falling below this value.
  const double low = 344 - 56.0 * 20;
  // Drag up by 400: the list glides and stays within its limits.
  down(0, 700, 500);
  frames(1);
  // Eight steps of 50 take the finger from y 500 to 100, one step a frame, so that the list picks
  // up speed. The 60 frames after the release give the glide time to run out or meet the limit.
  for (int i = 1; i <= 8; ++i) {
    host().input.down(0, 700, 500 - 50.0f * i);
    frames(1);
  }
  up(0);
  frames(60);
  EXPECT_LT(list().yy, -300);
  EXPECT_GE(list().yy, low);
  Rect bottom = lay::kScroll[3].r;
  tap(static_cast<float>(bottom.cx()), static_cast<float>(bottom.cy()));
  EXPECT_NEAR(list().yy, low, 1e-3);
  Rect upb = lay::kScroll[1].r;
  // Holding the up button for three frames moves the list 180, from -776 to -596. The release adds
  // nothing to that.
  down(0, static_cast<float>(upb.cx()), static_cast<float>(upb.cy()));
  frames(3);
  up(0);
  frames(1);
  EXPECT_NEAR(list().yy, low + 180, 1e-3);
  Rect b = lay::kBack;
  tap(static_cast<float>(b.cx()), static_cast<float>(b.cy()));
  frames_until(screens::main, 5);
  // On leaving, the position goes to the variable of the page that was open: labyy1 takes page 1's
  // -596, and labyy for page 0 stays at 0.
  EXPECT_NEAR(app().labyy1, low + 180, 1e-3);
  EXPECT_DOUBLE_EQ(app().labyy, 0);
}

// Follows one update from the button to the closed overlay: a failed download, a second try,
// unpacking, the new list, and the like counts that end the wait.
TEST_F(LabTest, UpdateDownloadsAndInstallsTheOnlineCollectionSafely) {
  app().lastmm = 0;
  enter_lab(1);
  // lastmm is 0 during the entry and 1 only afterwards, so that the install has a value to record.
  // It must write the 77 from lastmm1 to lastmm.ini and move lastmm on to 2.
  app().lastmm = 1;
  app().lastmm1 = "77";
  storage().write_text("Playlist.ini", "mine\n");
  // Two songs, one in the current format and one in the older plain-line format, beside two
  // entries that must have no effect: a Playlist.ini that would replace the user's own, and a path
  // that climbs out of the storage.
  std::string zip = zip_bytes({{"shareFile1/arb/1.ini", song_text("One", "P", 2, "Kurd")},
                               {"shareFile1/arb/2.ini", "Q__4\nTwo\nSaba\n"},
                               {"Playlist.ini", "overwritten\n"},
                               {"../outside.txt", "x"}});
  // Answers the like request made on entry, so that the one sent after the install is the only one
  // left to wait for.
  host().net.queue_reply({"POST", kLikeCounts, true, 200, "0__0"});
  frames(3);
  Rect u = lay::kBottom[2].r;
  tap(static_cast<float>(u.cx()), static_cast<float>(u.cy()));
  EXPECT_EQ(upd().pausescreen, 1);
  EXPECT_EQ(upd().aa, "please wait. Check for update");
  EXPECT_TRUE(app().rt.find<Cancel>()->visible);
  frames(1);
  ASSERT_EQ(sent("//quvinet//update102.zip"), 1);
  EXPECT_EQ(last_request("//quvinet//update102.zip")->body, "update102.zip");
  // A failed download is started again.
  host().net.queue_reply({"DOWNLOAD", "//quvinet//update102.zip", false, 0, ""});
  frames(3);
  EXPECT_EQ(sent("//quvinet//update102.zip"), 2);
  host().net.queue_reply({"DOWNLOAD", "//quvinet//update102.zip", true, 200, zip});
  frames(1);
  EXPECT_EQ(upd().sts, "100%");
  frames(2);
  EXPECT_EQ(upd().stst, 1);
  EXPECT_EQ(app().lastmm, 2);
  EXPECT_EQ(ini_value("lastmm.ini", "lastmm", "lastmm"), 77);
  EXPECT_EQ(storage().read_text("Playlist.ini").value_or(""), "mine\n");
  // This is where the "../" entry would land if its path were followed from the storage root.
  EXPECT_FALSE(std::filesystem::exists(storage().root().parent_path() / "outside.txt"));
  EXPECT_EQ(ini_value(list_file(1), "tt", "maxmax0"), 2);
  EXPECT_EQ(upd().pausescreen, 1);  // until the like counts come
  // The list was already rebuilt from the new files, and this reply is the last step. It gives
  // song 2 its 9 likes, closes the overlay and hides the cancel button.
  host().net.queue_reply({"POST", kLikeCounts, true, 200, "2,9__1"});
  frames(3);
  EXPECT_EQ(upd().pausescreen, 0);
  EXPECT_EQ(numbers(), (std::vector<int>{1, 2}));
  EXPECT_EQ(upd().gridd[1].likes, 9);
  EXPECT_FALSE(app().rt.find<Cancel>()->visible);
}

// The download itself succeeds with status 200, and only the unpacking fails. The overlay is still
// there after 60 frames, so the cancel button is the way out.
TEST_F(LabTest, AnUnreadableCollectionLogsAndWaitsForCancel) {
  enter_lab(1);
  Rect u = lay::kBottom[2].r;
  tap(static_cast<float>(u.cx()), static_cast<float>(u.cy()));
  host().net.queue_reply({"DOWNLOAD", "//quvinet//update102.zip", true, 200, "not a zip"});
  frames(60);
  EXPECT_NE(std::find(host().log_lines.begin(), host().log_lines.end(), "Extraction Failed!"), host().log_lines.end());
  EXPECT_EQ(upd().pausescreen, 1);
  tap(static_cast<float>(lay::kCancel.cx()), static_cast<float>(lay::kCancel.cy()));
  EXPECT_EQ(upd().pausescreen, 0);
  // Page 0's update button only refreshes the counts; no connection: a message.
  host().net.set_connected(false);
  // Without a connection the press ends in a message and the overlay does not open, so there is
  // nothing to cancel afterwards.
  tap(static_cast<float>(u.cx()), static_cast<float>(u.cy()));
  EXPECT_EQ(host().dialogs.open().back().text, "please check your connection with internet");
  EXPECT_EQ(upd().pausescreen, 0);
}

TEST_F(LabTest, NotationSheetDownloadOpensTheSheetView) {
  enter_lab(0);
  while (host().dialogs.answer(DialogAnswer::ok)) {}
  // Songs 2 and 3 have a sheet and song 1 has none, so the same tap at x 330 does nothing on row
  // index 0 and starts a download on row index 1.
  host().net.queue_reply({"POST", kLikeCounts, true, 200, "1,1,1__2,3"});
  frames(3);
  ASSERT_EQ(upd().gridd[1].notat, 1);
  tap(330, row_y(0));  // no sheet: nothing
  EXPECT_EQ(upd().pausescreen, 0);
  // A failed download: the message, then the overlay closes 55 frames later.
  tap(330, row_y(1));
  // pausescreen tells the two overlays apart: 3 is the sheet download, 1 the collection update.
  // The request body names the file's place in the storage, with the page number in the folder.
  EXPECT_EQ(upd().pausescreen, 3);
  EXPECT_EQ(last_request("/quvinet/notatfixed/2.jpg")->body, "notat0/2.jpg");
  host().net.queue_reply({"DOWNLOAD", "/quvinet/notatfixed/2.jpg", false, 0, ""});
  frames(2);
  EXPECT_EQ(upd().sts, "problem in download the notat");
  frames(55);
  EXPECT_EQ(upd().pausescreen, 0);
  EXPECT_EQ(app().screen(), screens::lab);
  // A good one opens the sheet view 11 frames after it completes.
  tap(330, row_y(1));
  host().net.queue_reply({"DOWNLOAD", "/quvinet/notatfixed/2.jpg", true, 200, "JPEGDATA"});
  frames(2);
  EXPECT_EQ(upd().sts, "100%");
  frames(12);
  EXPECT_EQ(app().screen(), screens::notat2);
  // The two links differ: linknotat2_ joins page and song number in a short name, linknotat2 is
  // the full path of the saved picture.
  EXPECT_EQ(app().linknotat2_, "/Notat/0_2.jpg");
  EXPECT_EQ(app().linknotat2, (storage().root() / "notat0" / "2.jpg").string());
  EXPECT_EQ(app().num0, 2);
}

// Cancel closes the overlay and clears notat2, but the transfer goes on. Its end must not switch
// to the sheet view, yet the file is kept: notat goes from 1, a sheet on the server, to 2 after
// the rebuild.
TEST_F(LabTest, CancelledSheetDownloadFinishesUnseen) {
  enter_lab(0);
  while (host().dialogs.answer(DialogAnswer::ok)) {}
  host().net.queue_reply({"POST", kLikeCounts, true, 200, "1,1__1,2"});
  frames(3);
  tap(330, row_y(0));
  tap(static_cast<float>(lay::kCancel.cx()), static_cast<float>(lay::kCancel.cy()));
  EXPECT_EQ(upd().pausescreen, 0);
  EXPECT_EQ(list().notat2, 0);
  host().net.queue_reply({"DOWNLOAD", "/quvinet/notatfixed/1.jpg", true, 200, "JPEG"});
  frames(20);
  EXPECT_EQ(app().screen(), screens::lab);
  upd().rebuild("");
  EXPECT_EQ(upd().gridd[0].notat, 2);
}

TEST_F(LabTest, UploadButtonAsksFirstAndChecksConnectionAndSongs) {
  enter_lab(1);
  Rect b = lay::kBottom[3].r;
  const float x = static_cast<float>(b.cx()), y = static_cast<float>(b.cy());
  tap(x, y);
  ASSERT_EQ(host().dialogs.open().back().type, "question");
  host().dialogs.answer(DialogAnswer::no);
  frames(2);
  EXPECT_EQ(app().screen(), screens::lab);  // the screen starts anew
  EXPECT_TRUE(host().dialogs.open().empty());
  app().Playlist[0] = "";
  tap(x, y);
  host().dialogs.answer(DialogAnswer::yes);
  frames(3);
  ASSERT_FALSE(host().dialogs.open().empty());
  EXPECT_NE(host().dialogs.open().back().text.find("لا توجد معزوفه"), std::string::npos);
  host().dialogs.answer(DialogAnswer::ok);
  // Playlist[0] is still empty here, yet the message is the one about the connection, so the
  // connection is checked before the songs.
  host().net.set_connected(false);
  tap(x, y);
  host().dialogs.answer(DialogAnswer::yes);
  frames(3);
  EXPECT_EQ(host().dialogs.open().back().text, "رجاء قم بفحص اشارة الاتصال بالانترنت");
  host().dialogs.answer(DialogAnswer::ok);
  host().net.set_connected(true);
  app().Playlist[0] = "mine";
  tap(x, y);
  host().dialogs.answer(DialogAnswer::yes);
  frames(3);
  EXPECT_EQ(app().screen(), screens::pickshare);
}

// Items are recorded in drawing order, so a later item lies on top of an earlier one. The test
// compares positions in that list rather than pixels.
TEST_F(LabTest, TheListDrawsItsVisibleRowsAndTheOverlayCoversThem) {
  enter_lab(0);
  while (host().dialogs.answer(DialogAnswer::ok)) {}
  app().selsel = 2;
  frames(1);
  using K = headless::DrawItem::Kind;
  auto items = host().draw.last_frame();
  std::vector<int> row_states;
  bool title = false;
  for (const auto& it : items) {
    if (it.kind == K::picture && it.name == "lab_row") row_states.push_back(it.state);
    if (it.kind == K::text && it.name == upd().gridd[3].title) title = true;
  }
  EXPECT_EQ(row_states, (std::vector<int>{0, 0, 1, 0, 0}));  // the last opened song is lit
  EXPECT_TRUE(title);
  Rect u = lay::kBottom[2].r;
  // Makes the update button act as on page 1, where it opens the overlay.
  app().pageonline = 1;
  tap(static_cast<float>(u.cx()), static_cast<float>(u.cy()));
  frames(1);
  items = host().draw.last_frame();
  size_t cover = items.size(), last_row = 0, cancel = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    // Keeps the first rectangle of full screen size. If none is drawn, cover stays at items.size()
    // and the assertion below stops the test.
    if (items[i].kind == K::rect && items[i].w == 1280 && items[i].h == 720 && cover == items.size()) cover = i;
    if (items[i].name == "lab_row") last_row = i;
    if (items[i].name == "btn_cancel") cancel = i;
  }
  ASSERT_LT(cover, items.size());
  EXPECT_LT(last_row, cover);
  EXPECT_GT(cancel, cover);
}

}  // namespace
}  // namespace mk::test

namespace mk::test {
namespace {

// Compares the whole text of an item in the last drawn frame, so a part of a longer text is not
// found.
bool drawn_text(headless::HeadlessHost& host, const std::string& text) {
  for (const auto& it : host.draw.last_frame())
    if (it.kind == headless::DrawItem::Kind::text && it.name == text) return true;
  return false;
}

// Both waits follow the same rule: two failures in a row are passed over, the third puts a message
// on the screen, and the retries go on regardless.
TEST_F(LabTest, AServerThatKeepsFailingIsSaidInTheListAndTheOverlay) {
  enter_lab(1);
  app().lang = 1;  // English texts, unshaped: easy to look for
  const std::string unreachable = "The library server cannot be reached; trying again";
  const std::string empty = "No songs yet: the update button downloads the library's collection";
  frames(1);
  EXPECT_TRUE(drawn_text(host(), empty));
  for (int i = 0; i < 2; ++i) {
    host().net.queue_reply({"POST", kLikeCounts, false, 0, ""});
    frames(2);
  }
  EXPECT_FALSE(drawn_text(host(), unreachable));  // two failures say nothing yet
  host().net.queue_reply({"POST", kLikeCounts, false, 0, ""});
  frames(2);
  EXPECT_TRUE(drawn_text(host(), unreachable));
  // The request from the entry and one retry for each of the three failures. The good reply that
  // follows takes the message away again.
  EXPECT_EQ(sent(kLikeCounts), 4);  // the retries go on
  host().net.queue_reply({"POST", kLikeCounts, true, 200, "0__0"});
  frames(2);
  EXPECT_FALSE(drawn_text(host(), unreachable));

  // The update overlay: after a few failed downloads, a word instead of 0 %.
  Rect u = lay::kBottom[2].r;
  tap(static_cast<float>(u.cx()), static_cast<float>(u.cy()));
  frames(1);
  const std::string failing = "The download keeps failing; trying again (Cancel stops)";
  for (int i = 0; i < 3; ++i) {
    // Checked before each failure, so the last round still proves that two failed downloads do not
    // bring the message.
    EXPECT_NE(upd().sts, failing) << i;
    host().net.queue_reply({"DOWNLOAD", "//quvinet//update102.zip", false, 0, ""});
    frames(2);
  }
  EXPECT_EQ(upd().sts, failing);
  EXPECT_EQ(sent("//quvinet//update102.zip"), 4);
}

}  // namespace
}  // namespace mk::test
