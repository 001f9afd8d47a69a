// The upload screen: picking a song, the performer, e-mail and country
// questions, the file and request that are sent, and every way out.
#include <gtest/gtest.h>

#include "library/pickshare_screen.h"
#include "storage/music_screen.h"
#include "tests/library/lab_fixture.h"

namespace mk::test {
namespace {

namespace lay = layout::upload;

// Adds the steps of an upload to the library fixture. They build on each other: enter_upload opens
// the screen, pick_first_song brings up the first question, say answers one dialog, and upload
// runs them all up to the request.
class UploadTest : public LabTest {
 protected:
  // Saves a song "mine" and opens the upload screen from the library, in
  // English.
  void enter_upload() {
    // A test may come back here from the library itself, as the loop over failed replies does, and
    // then the entry is skipped.
    if (app().screen() != screens::lab) enter_lab(1);
    while (host().dialogs.answer(DialogAnswer::ok)) {}
    app().lang = 1;
    // The song has no performer and country 0, so whatever the sent file holds in those keys came
    // from the questions. The list entry is the file name without ".ini".
    storage().write_text("mine.ini", song_text("My tune", "", 0, "Rast"));
    app().Playlist[0] = "mine";
    Rect b = layout::library::kBottom[3].r;
    tap(static_cast<float>(b.cx()), static_cast<float>(b.cy()));
    host().dialogs.answer(DialogAnswer::yes);
    frames_until(screens::pickshare, 5);
  }
  void tap_rect(const Rect& r) { tap(static_cast<float>(r.cx()), static_cast<float>(r.cy())); }
  void pick_first_song() {
    tap_rect(layout::song_list::cell(0, 0));
    frames(1);
  }
  // Answers the open dialog with `answer` and lets the next step run.
  void say(DialogAnswer answer, const std::string& text = "") {
    // An assertion in a helper leaves only the helper, so the test goes on after a failure here.
    ASSERT_FALSE(host().dialogs.open().empty());
    host().dialogs.answer(answer, text);
    frames(2);
  }
  // Runs the whole flow up to the request: song, performer, e-mail, country.
  void upload(const std::string& performer, const std::string& mail, int country) {
    pick_first_song();
    say(DialogAnswer::ok, performer);
    say(DialogAnswer::ok, mail);
    // The chooser is created only after the e-mail question is answered, and a tap before that
    // would not reach a country button.
    ASSERT_NE(app().rt.find<object198choosetasneef>(), nullptr);
    tap_rect(lay::country(country));
    frames(3);
  }
  // Follows the pointer without a check, so call it only while a PickMusic exists.
  PickMusic& pick() { return *app().rt.find<PickMusic>(); }
  // The text of the newest dialog, or an empty text when none is open, so that a test can also
  // expect no message.
  std::string open_text() { return host().dialogs.open().empty() ? "" : host().dialogs.open().back().text; }
};

// The performer, e-mail and country are written into a copy of the song, and the notes, the maqam
// and the version section must come through unchanged.
TEST_F(UploadTest, TheSongIsSentWithAllItsKeysAndTheThreeAddedOnes) {
  enter_upload();
  upload("Ali", "ali@example.com", 3);
  ASSERT_EQ(sent(kUploadPath), 1);
  IniFile f(storage(), kUploadFile);
  EXPECT_EQ(f.read_string("Prefs", "Musicer Name", "?"), "Ali");
  EXPECT_EQ(f.read_string("Prefs", "Musicer Mail", "?"), "ali@example.com");
  EXPECT_EQ(f.read_string("Prefs", "Music country", "?"), "3");
  EXPECT_EQ(f.read_string("Prefs", "Music Name", "?"), "My tune");
  EXPECT_EQ(f.read_real("Keis", "4-1", -1), 900);
  EXPECT_EQ(f.read_string("Tool", "Music Mkam", "?"), "Rast");
  EXPECT_EQ(f.read_string("Piano_2.0", "Version", "?"), "v2.0");

  const std::string body = last_request(kUploadPath)->body;
  // The file is encoded again here, which works only until the reply, since a successful upload
  // deletes it.
  const std::string head = "string=" + *storage().base64(kUploadFile) + "&name=";
  ASSERT_EQ(body.substr(0, head.size()), head);
  const std::string name = body.substr(head.size());
  EXPECT_EQ(name.substr(name.size() - 4), ".ini");
  // The first character that is not a digit must be the dot of ".ini", so everything before it is
  // digits.
  EXPECT_EQ(name.find_first_not_of("0123456789"), name.size() - 4) << name;
  EXPECT_EQ(pick().aa, "Uploading Now, Please Wait ...");
  EXPECT_TRUE(app().rt.find<Cancel_upload>()->visible);

  // A body of "1" is the server's yes. It removes the upload file, shows the message and returns
  // to the library.
  host().net.queue_reply({"POST", kUploadPath, true, 200, "1"});
  frames(2);
  EXPECT_FALSE(storage().exists(kUploadFile));
  EXPECT_EQ(host().dialogs.open().back().text,
            "Upload successful. Please wait for the agreement and publish of this song");
  EXPECT_EQ(app().screen(), screens::lab);
}

TEST_F(UploadTest, EmptyNamesAreAcceptedAndALineBreakCannotAddKeys) {
  enter_upload();
  // The e-mail text tries to start a section of its own. Its line breaks become spaces, so it
  // stays one value, and note 0-0 keeps the song's 100 instead of turning into 1.
  upload("", "x\n[Keis]\n0-0=1", 9);
  IniFile f(storage(), kUploadFile);
  EXPECT_EQ(f.read_string("Prefs", "Musicer Name", "?"), "");
  EXPECT_EQ(f.read_string("Prefs", "Musicer Mail", "?"), "x [Keis] 0-0=1");
  EXPECT_EQ(f.read_real("Keis", "0-0", -1), 100);
  EXPECT_EQ(f.read_string("Prefs", "Music country", "?"), "9");
}

// A reply that never completed keeps the upload file and says nothing. A completed one that is not
// a success, "0" or empty, deletes the file and shows the message. In all three cases the screen
// stays and waits for the cancel button.
TEST_F(UploadTest, RepliesThatFailKeepTheOverlayUntilCancel) {
  struct Case {
    bool completed;
    std::string body;
    bool file_kept;
    std::string message;
  };
  const Case cases[] = {{false, "", true, ""},
                        {true, "0", false, "Upload Failed. Please try again later"},
                        {true, "", false, "Upload Failed. Please try again later"}};
  for (const auto& c : cases) {
    enter_upload();
    upload("Ali", "a@b", 1);
    // Clears the dialogs before the reply, so that open_text can only find what this reply opened.
    while (host().dialogs.answer(DialogAnswer::ok)) {}
    frames(1);
    host().net.queue_reply({"POST", kUploadPath, c.completed, 200, c.body});
    frames(2);
    EXPECT_EQ(storage().exists(kUploadFile), c.file_kept) << c.body;
    EXPECT_EQ(open_text(), c.message) << c.body;
    EXPECT_EQ(app().screen(), screens::pickshare);
    EXPECT_EQ(pick().waiting, 1);
    while (host().dialogs.answer(DialogAnswer::ok)) {}
    tap_rect(lay::kCancel);
    frames(1);
    EXPECT_EQ(app().screen(), screens::lab) << c.body;
  }
}

TEST_F(UploadTest, WaysOutBeforeTheCountry) {
  // The back button works until a song is picked; then only a cancelled
  // dialog leads away.
  enter_upload();
  tap_rect(lay::kBack);
  frames(1);
  EXPECT_EQ(app().screen(), screens::lab);

  enter_upload();
  pick_first_song();
  // oneclick stays 1 while a song is being handled, and the back button does nothing for that
  // time.
  EXPECT_EQ(app().oneclick, 1);
  EXPECT_EQ(open_text(), " Please enter your name");
  tap_rect(lay::kBack);
  EXPECT_EQ(app().screen(), screens::pickshare);
  say(DialogAnswer::cancel);
  EXPECT_EQ(app().screen(), screens::lab);

  enter_upload();
  pick_first_song();
  say(DialogAnswer::ok, "Ali");
  EXPECT_EQ(open_text(), "Please enter your email address, it won't be visible to users");
  say(DialogAnswer::cancel);
  EXPECT_EQ(app().screen(), screens::lab);
  EXPECT_EQ(sent(kUploadPath), 0);
}

TEST_F(UploadTest, TheCountryChooserPausesTheScreenAndTakesOnlyItsButtons) {
  struct Point {
    float x, y;
    int country;
  };
  // Mostly edge points. The upper band runs from y 334 to 393 and holds countries 1 to 4 from
  // right to left, each 148 wide: x 802 to 949 is country 1, so 801 already belongs to country 2.
  // The lower band holds 5 to 9 between x 286 and 1025. Points outside the bands or beyond their
  // ends give 0.
  const Point points[] = {{802, 334, 1},   {949, 393, 1},   {950, 350, 0}, {801, 350, 2}, {358, 350, 4},
                          {357, 350, 0},   {878, 420, 5},   {1025, 479, 5}, {286, 479, 9}, {285, 450, 0},
                          {600, 400, 0},   {600, 394, 0},   {600, 333, 0}, {1026, 450, 0}};
  for (const auto& p : points)
    EXPECT_EQ(object198choosetasneef::country_at(p.x, p.y), p.country) << p.x << "," << p.y;

  enter_upload();
  pick_first_song();
  say(DialogAnswer::ok, "Ali");
  say(DialogAnswer::ok, "a@b");
  EXPECT_TRUE(pick().paused());
  EXPECT_FALSE(app().rt.find<ShareBack>()->visible);
  EXPECT_FALSE(app().rt.find<song_pager>()->visible);
  // A tap that hits no country leaves the chooser open and chtas at 0. Only a real choice removes
  // it and wakes the screen.
  tap(600, 400);  // between the bands
  frames(2);
  ASSERT_NE(app().rt.find<object198choosetasneef>(), nullptr);
  EXPECT_EQ(pick().chtas, 0);
  tap(802, 334);
  frames(2);
  EXPECT_EQ(app().rt.find<object198choosetasneef>(), nullptr);
  EXPECT_EQ(pick().chtas, 1);
  EXPECT_FALSE(pick().paused());
  EXPECT_TRUE(app().rt.find<song_pager>()->visible);
}

// The upload file is written before the connection is checked, so it exists although no request
// was made. The overlay stays after the message, and cancel leads out.
TEST_F(UploadTest, WithoutAConnectionNothingIsSentAndCancelLeaves) {
  enter_upload();
  pick_first_song();
  say(DialogAnswer::ok, "Ali");
  say(DialogAnswer::ok, "a@b");
  host().net.set_connected(false);
  tap_rect(lay::country(2));
  frames(3);
  EXPECT_EQ(sent(kUploadPath), 0);
  EXPECT_EQ(open_text(), "please check your connection with internet");
  EXPECT_EQ(pick().waiting, 1);
  EXPECT_TRUE(storage().exists(kUploadFile));
  host().dialogs.answer(DialogAnswer::ok);
  tap_rect(lay::kCancel);
  frames(1);
  EXPECT_EQ(app().screen(), screens::lab);
}

TEST_F(UploadTest, ASongWithoutItsFileIsNotSent) {
  enter_upload();
  // The file goes after the list was set up, so the entry can still be picked and the questions
  // are still asked. The loss shows only when the song is read, and the overlay then says so
  // itself.
  storage().remove("mine.ini");
  upload("Ali", "a@b", 4);
  EXPECT_EQ(sent(kUploadPath), 0);
  EXPECT_FALSE(storage().exists(kUploadFile));
  EXPECT_EQ(pick().aa, "The song file could not be read");
  EXPECT_TRUE(app().rt.find<Cancel_upload>()->visible);
}

// Unlike a cancelled question, this message does not leave the screen. oneclick and waiting return
// to 0, which makes the back button work again.
TEST_F(UploadTest, AnEntryNamedNoneIsNoSongAndTheScreenGoesBackToBrowsing) {
  enter_upload();
  app().Playlist[0] = "none";
  pick_first_song();
  EXPECT_EQ(open_text(), "No song");
  say(DialogAnswer::ok);
  EXPECT_EQ(app().oneclick, 0);
  EXPECT_EQ(pick().waiting, 0);
  tap_rect(lay::kBack);
  frames(1);
  EXPECT_EQ(app().screen(), screens::lab);
}

TEST_F(UploadTest, ArabicTextsFollowTheLanguage) {
  enter_upload();
  // Has to follow enter_upload, which sets the language to English.
  app().lang = 2;
  pick_first_song();
  EXPECT_EQ(open_text(), "ادخل اسم العازف لطفا , سيظهر للمستخدمين");
  say(DialogAnswer::ok, "علي");
  EXPECT_EQ(open_text(), "رجاء قم بكتابة ايميلك, لن يظهر للمستخدمين");
  say(DialogAnswer::ok, "");
  tap_rect(lay::country(5));
  frames(3);
  // Read before the reply is queued, because success deletes the file.
  EXPECT_EQ(IniFile(storage(), kUploadFile).read_string("Prefs", "Musicer Name", "?"), "علي");
  host().net.queue_reply({"POST", kUploadPath, true, 200, "1"});
  frames(2);
  EXPECT_EQ(open_text(), "تم رفع المعزوفه للسيرفر بنجاح ,بانتظار مراجعه المعزوفه ونشرها اذا كانت صالحه للنشر");
}

TEST_F(UploadTest, TheUploadNameIsRandomThenTimeThenMilliseconds) {
  enter_upload();
  host().clock.set_date({2026, 12, 24, 9, 5, 7});
  // A copy of the device carries the same random state, so the twin draws the number that
  // upload_name is about to draw.
  headless::HeadlessDevice twin = host().device;
  const std::string first = upload_name(app());
  // The time parts are joined without leading zeros: 9:05:07 gives "957", between the random
  // number and the clock's milliseconds.
  EXPECT_EQ(first, std::to_string(twin.random_int(1000000)) + "957" +
                       std::to_string(static_cast<long long>(host().clock.now_ms())) + ".ini");
  EXPECT_NE(upload_name(app()), first);  // a second upload of the same song is a new copy
  EXPECT_EQ(upload_form("QUJD+/==", "12.ini"), "string=QUJD+/==&name=12.ini");
}

TEST_F(UploadTest, TheOverlayCoversTheScreenAtThreeQuarters) {
  enter_upload();
  pick_first_song();
  using K = headless::DrawItem::Kind;
  bool veil = false;
  for (const auto& it : host().draw.last_frame())
    if (it.kind == K::rect && it.w == 1280 && it.h == 720) veil = it.color.a == 191;
  EXPECT_TRUE(veil);
}

}  // namespace
}  // namespace mk::test
