/*
 * Drives the recorder screen on the headless host: tests press its buttons, step frames, queue
 * network replies and answer dialogs, then compare the screen's state with the host's recorder,
 * the song player and storage. A take is first written to kCurrentTake; saving copies it to a
 * numbered slot and lists its name and song, and leaving the screen deletes the current one.
 * Recording and playing a take also start and stop the song under it, so many tests check both.
 * Effects of network replies and dialog answers are looked for only after further frames.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/voice/voice_fixture.h"
#include "text/arabic_shaping.h"

namespace mk::test {
namespace {

using Recorder = VoiceTest;

// Counts over the whole request log, so a test that wants only new requests has to compare with an
// earlier count.
size_t text_requests(headless::HeadlessHost& h, const std::string& path) {
  size_t n = 0;
  for (const auto& r : h.net.requests())
    if (r.method == "GET" && r.path == path) ++n;
  return n;
}

TEST_F(Recorder, OpeningResetsAndAsksForTheSungTextOfTheLibrarySong) {
  // Set to a value other than the reset one, so that the check for 0 below proves the opening
  // cleared it.
  app().notat = 2;
  app().num0 = 7;
  open_recorder();
  EXPECT_EQ(rec().REC, 0);
  EXPECT_EQ(rec().PLAY, 0);
  EXPECT_EQ(app().notat, 0);
  frames(1);
  EXPECT_EQ(text_requests(host(), "/quvinet/txtrecordaudio0/7.txt"), 1u);
}

TEST_F(Recorder, NoSungTextIsAskedForWithoutALibrarySong) {
  app().num0 = -1;
  open_recorder();
  frames(5);
  // Looks for the folder anywhere in the path, so a request for any song number, such as -1.txt,
  // would fail too.
  for (const auto& r : host().net.requests()) EXPECT_EQ(r.path.find("/quvinet/txtrecordaudio0/"), std::string::npos);
  EXPECT_TRUE(rec().arr_txt.empty());
}

TEST_F(Recorder, UnusableSungTextRepliesAreAskedForAgainNextFrame) {
  struct Case {
    const char* what;
    bool completed;
    int status;
    std::string body;
  };
  const std::vector<Case> cases = {{"no reply", false, 0, ""},
                                   {"server error", true, 500, "line"},
                                   {"empty body", true, 200, ""},
                                   {"IOException", true, 200, "IOException"}};
  app().num0 = 3;
  open_recorder();
  const std::string path = "/quvinet/txtrecordaudio0/3.txt";
  // Lets the first request go out before the loop; each case then answers with one kind of
  // unusable reply.
  frames(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    size_t before = text_requests(host(), path);
    host().net.queue_reply({"GET", path, c.completed, c.status, c.body});
    frames(3);
    // Exactly one more in three frames: the bad reply brings a new request, but one still waiting
    // is not repeated every frame.
    EXPECT_EQ(text_requests(host(), path), before + 1);
    EXPECT_TRUE(rec().arr_txt.empty());
  }
}

// The arguments after the body are the most lines to keep and the most bytes in a line. In the
// last case five x and a two-byte letter make 7 bytes against a limit of 6, so the letter goes
// whole instead of being cut in half. A final line feed leaves an empty last line.
TEST_F(Recorder, SungTextLinesAreSplitSafely) {
  struct Case {
    const char* what;
    std::string body;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"one line without a line feed", "hello", {"hello"}},
      {"empty lines stay", "a\n\nb", {"a", "", "b"}},
      {"carriage returns go", "a\r\nb\r\n", {"a", "b", ""}},
      {"long line cut at a character", std::string(5, 'x') + "\xd8\xb3", {std::string(5, 'x')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(sung_text_lines(c.body, 100, 6), c.lines);
  }
  // Fifty line feeds would make 51 empty lines; the limit keeps 10.
  EXPECT_EQ(sung_text_lines(std::string(50, '\n'), 10, 6).size(), 10u);
}

TEST_F(Recorder, ShownSungTextScrollsWithinItsLines) {
  app().num0 = 4;
  open_recorder();
  frames(1);
  // Outside input: broken UTF-8 and stray bytes are shown, not trusted.
  host().net.queue_reply({"GET", "/quvinet/txtrecordaudio0/4.txt", true, 200,
                          "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7\n\xff\xfe\x01\nthird"});
  frames(2);
  ASSERT_EQ(rec().arr_txt.size(), 3u);
  // Lines are kept in their shaped display form, so the expected value goes through the same
  // shaping.
  EXPECT_EQ(rec().arr_txt[0], adjust_arabic_text(std::string_view("\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7")));
  EXPECT_EQ(rec().arr_txt[2], "third");
  EXPECT_EQ(rec().arr_index, 0);
  press(layout::voice::kTextUp);  // no line above: stays
  EXPECT_EQ(rec().arr_index, 0);
  // Four presses on three lines: the index stops at 2, the last line, and does not run past the
  // end.
  for (int i = 0; i < 4; ++i) press(layout::voice::kTextDown);
  EXPECT_EQ(rec().arr_index, 2);
  press(layout::voice::kTextUp);
  EXPECT_EQ(rec().arr_index, 1);
}

// Which sprites the last frame drew, and in which states.
std::vector<int> drawn_states(headless::HeadlessHost& h, const std::string& sprite) {
  // One entry for each time the sprite was drawn, so the size tells whether it was shown and the
  // values tell how.
  std::vector<int> states;
  for (const auto& it : h.draw.last_frame())
    if (it.kind == headless::DrawItem::Kind::picture && it.name == sprite) states.push_back(it.state);
  return states;
}
// The whole drawn string must be equal; a line drawn as part of a longer string does not count.
bool drew_text(headless::HeadlessHost& h, const std::string& text) {
  for (const auto& it : h.draw.last_frame())
    if (it.kind == headless::DrawItem::Kind::text && it.name == text) return true;
  return false;
}

// The window holds the current line and the one on either side. At index 0 of three lines there is
// none above, so the third line and the up arrow are missing; index 2 is the mirror case.
TEST_F(Recorder, TheTextWindowShowsTheNeighboursAndArrowsThatExist) {
  app().num0 = 1;
  open_recorder();
  frames(1);
  host().net.queue_reply({"GET", "/quvinet/txtrecordaudio0/1.txt", true, 200, "one\ntwo\nthree"});
  frames(2);
  struct Case {
    int index;
    std::vector<std::string> shown, hidden;
    bool up, down;
  };
  const std::vector<Case> cases = {{0, {"one", "two"}, {"three"}, false, true},
                                   {1, {"one", "two", "three"}, {}, true, true},
                                   {2, {"two", "three"}, {"one"}, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    // Set directly instead of by the arrow buttons, so this test depends on drawing alone.
    rec().arr_index = c.index;
    frames(1);
    for (const std::string& t : c.shown) EXPECT_TRUE(drew_text(host(), t)) << t;
    for (const std::string& t : c.hidden) EXPECT_FALSE(drew_text(host(), t)) << t;
    EXPECT_EQ(drawn_states(host(), "rec_text_up").size(), c.up ? 1u : 0u);
    EXPECT_EQ(drawn_states(host(), "rec_text_down").size(), c.down ? 1u : 0u);
  }
}

TEST_F(Recorder, TheRecordButtonBlinksOnlyWhileRecording) {
  open_recorder();
  // Gathers the states seen over n frames, as a single frame could catch only one phase of the
  // blink. Idle must give state 0 alone, recording both 0 and 1.
  auto states_over = [&](int n) {
    std::set<int> seen;
    for (int i = 0; i < n; ++i) {
      frames(1);
      for (int st : drawn_states(host(), "rec_record")) seen.insert(st);
    }
    return seen;
  };
  EXPECT_EQ(states_over(30), (std::set<int>{0}));
  press(layout::voice::kRecord);
  EXPECT_EQ(states_over(30), (std::set<int>{0, 1}));
  press(layout::voice::kRecord);
  EXPECT_EQ(states_over(30), (std::set<int>{0}));
}

TEST_F(Recorder, RecordStartsTheSongAndGoesOnPastItsEnd) {
  one_note(1);
  open_recorder();
  press(layout::voice::kRecord);
  EXPECT_EQ(rec().REC, 1);
  EXPECT_EQ(host().recorder.recording_path, kCurrentTake);
  EXPECT_EQ(app().playing, 1);
  frames(180);  // the song of one second ends; the take goes on
  EXPECT_EQ(app().playing, 0);
  EXPECT_EQ(rec().REC, 1);
  EXPECT_TRUE(host().recorder.recording());
  press(layout::voice::kRecord);
  EXPECT_EQ(rec().REC, 0);
  EXPECT_FALSE(host().recorder.recording());
  EXPECT_TRUE(storage().exists(kCurrentTake));
}

TEST_F(Recorder, RecordStopsTheSongWithTheTake) {
  // A long song, so that it can only have stopped because of the second press and not by reaching
  // its end.
  one_note(30);
  open_recorder();
  press(layout::voice::kRecord);
  ASSERT_EQ(app().playing, 1);
  press(layout::voice::kRecord);
  EXPECT_EQ(app().playing, 0);
  EXPECT_EQ(app().PKS, 0);
}

// On Android only the permissions not yet granted are requested, in the order listed here. On iOS
// the request goes through the recorder's own microphone call, so the device's list stays empty.
TEST_F(Recorder, MissingPermissionsAreAskedForAndNothingElseHappens) {
  struct Case {
    const char* os;
    std::vector<std::string> granted;
    bool mic;
    std::vector<std::string> requested;
    bool mic_requested;
  };
  const std::vector<Case> cases = {
      {"android", {"android.permission.WRITE_EXTERNAL_STORAGE"}, true, {"android.permission.RECORD_AUDIO"}, false},
      {"android", {"android.permission.RECORD_AUDIO"}, true, {"android.permission.WRITE_EXTERNAL_STORAGE"}, false},
      {"android",
       {},
       true,
       {"android.permission.RECORD_AUDIO", "android.permission.WRITE_EXTERNAL_STORAGE"},
       false},
      {"ios", {}, false, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.os) + " " + std::to_string(c.granted.size()));
    // A fresh app for each case, so that requests made in one do not show up in the next. The host
    // is set up before the start, as the app may read it from then on.
    make_app();
    host().device.os = c.os;
    host().device.granted = c.granted;
    host().recorder.mic_permission = c.mic;
    start_to_main();
    one_note();
    open_recorder();
    press(layout::voice::kRecord);
    EXPECT_EQ(rec().REC, 0);
    EXPECT_FALSE(host().recorder.recording());
    EXPECT_EQ(app().playing, 0);
    EXPECT_EQ(host().device.requested, c.requested);
    EXPECT_EQ(host().recorder.mic_requested, c.mic_requested);
  }
}

// Here the device has no microphone at all, and the press ends at the message: unlike a service
// that fails to start, it does not start the song.
TEST_F(Recorder, WithoutAMicrophoneAMessageComesBeforeAnyRecording) {
  host().recorder.microphone = false;
  one_note(30);
  open_recorder();
  press(layout::voice::kRecord);
  EXPECT_EQ(rec().REC, 0);
  EXPECT_EQ(app().playing, 0);
  EXPECT_FALSE(host().recorder.recording());
  EXPECT_EQ(last_dialog(), kNoMicrophoneArabic);
}

TEST_F(Recorder, AServiceThatCannotRecordLeavesRecordingOffSaysSoAndStartsTheSong) {
  host().recorder.mic_permission = false;  // the service refuses to start
  one_note(30);
  open_recorder();
  press(layout::voice::kRecord);
  EXPECT_EQ(rec().REC, 0);
  EXPECT_EQ(app().playing, 1);
  EXPECT_EQ(last_dialog(), kNoMicrophoneArabic);
  // The song runs without a take here, so leaving the screen has to stop it even though REC is 0.
  app().goto_screen(screens::main);
  frames(1);
  EXPECT_EQ(app().playing, 0);
}

TEST_F(Recorder, IosFindsTakesInTheFolderKeptInPathiosIni) {
  host().device.os = "ios";
  open_recorder();
  // Before the first recording no folder is known, and the path gets a placeholder in front that
  // names no existing take. That is why the play press below asks for a recording first.
  EXPECT_EQ(VoiceFilePath_(app(), kCurrentTake, 1), std::string("0__0__0.wav") + kCurrentTake);
  press(layout::voice::kPlay);
  EXPECT_EQ(last_dialog(), kRecordFirst);
  host().dialogs.answer(DialogAnswer::ok);
  record_take();
  // Recording writes the folder file, and from then on the same call gives the path of the take
  // itself.
  EXPECT_TRUE(storage().exists(kRecordFolderFile));
  EXPECT_EQ(VoiceFilePath_(app(), kCurrentTake, 1), kCurrentTake);
  press(layout::voice::kPlay);
  EXPECT_EQ(rec().PLAY, 1);
}

TEST_F(Recorder, PlayNeedsATakeAndPlaysItWithTheSong) {
  one_note(30);
  open_recorder();
  press(layout::voice::kPlay);
  EXPECT_EQ(rec().PLAY, 0);
  EXPECT_EQ(last_dialog(), kRecordFirst);
  host().dialogs.answer(DialogAnswer::ok);
  record_take();
  press(layout::voice::kPlay);
  EXPECT_EQ(rec().PLAY, 1);
  EXPECT_EQ(host().recorder.playing_path, kCurrentTake);
  EXPECT_EQ(app().playing, 1);
  // A second press stops the take and the song under it.
  press(layout::voice::kPlay);
  EXPECT_EQ(rec().PLAY, 0);
  EXPECT_FALSE(host().recorder.playing());
  EXPECT_EQ(app().playing, 0);
}

TEST_F(Recorder, PlayAndStopCloseARecordingFirst) {
  one_note(30);
  open_recorder();
  // Both buttons must end a running recording before doing their own work; the second round also
  // shows that recording can start again afterwards.
  for (const Rect& r : {layout::voice::kPlay, layout::voice::kStop}) {
    press(layout::voice::kRecord);
    ASSERT_EQ(rec().REC, 1);
    press(r);
    EXPECT_EQ(rec().REC, 0);
    EXPECT_FALSE(host().recorder.recording());
    // The play button may have started the take just recorded, so this brings both rounds to the
    // same silent state. After the stop button it is a second stop, which must do no harm.
    press(layout::voice::kStop);
    EXPECT_FALSE(host().recorder.playing());
    EXPECT_EQ(app().playing, 0);
  }
}

TEST_F(Recorder, SaveWithoutATakeOrWithoutANameSavesNothing) {
  open_recorder();
  // With no take the message comes at once and no name is asked for.
  press(layout::voice::kSave);
  EXPECT_EQ(last_dialog(), kRecordFirst);
  host().dialogs.answer(DialogAnswer::ok);
  record_take();
  // The cancelled answer carries a text, to show that the text is ignored; the accepted one is
  // empty.
  for (auto [answer, text] : {std::pair{DialogAnswer::cancel, "x"}, std::pair{DialogAnswer::ok, ""}}) {
    press(layout::voice::kSave);
    ASSERT_EQ(host().dialogs.open().back().text, "أدخل اسم الاغنية");
    host().dialogs.answer(answer, text);
    frames(2);
    EXPECT_EQ(app().screen(), screens::record);
    EXPECT_FALSE(storage().exists(kTakeList));
    // The take must survive a refused save, as the user may try again; the second round of this
    // loop relies on it.
    EXPECT_TRUE(storage().exists(kCurrentTake));
  }
}

TEST_F(Recorder, SaveStoresTheTakeInTheFirstFreeSlotAndOpensTheTakes) {
  // No library song is chosen; the list stores this number as it is, so the song entry below reads
  // "-1".
  app().num0 = -1;
  open_recorder();
  record_take();
  const std::string typed = "أغنيتي";
  const std::string shown = adjust_arabic_text(std::string_view(typed));
  // If shaping left the name unchanged, the checks below could not tell the display text from the
  // typed one.
  ASSERT_NE(shown, typed);
  save_take(typed);
  EXPECT_EQ(app().screen(), screens::mysongs);
  EXPECT_EQ(list_value("PL", 0), shown);  // display text
  EXPECT_EQ(list_value("song", 0), "-1");
  EXPECT_TRUE(storage().exists(take_file(0)));
  // Closing the recorder removed its current take: only the slot copy stays.
  EXPECT_FALSE(storage().exists(kCurrentTake));
  EXPECT_EQ(takes().str[0], shown);
}

TEST_F(Recorder, WithEverySlotUsedANewTakeReplacesSlot15) {
  {
    // The inner block ends this object's life before the recorder works on the same file.
    IniFile ini(storage(), kTakeList);
    for (int n = 0; n < kTakeSlots; ++n) {
      // Slot n gets the name "t" plus n, so any slot that is overwritten by mistake can be
      // recognised.
      ini.write_string("PL", take_key(n), "t" + std::to_string(n));
      ini.write_string("song", take_key(n), "1");
    }
  }
  ASSERT_TRUE(storage().write_text(take_file(15), "old"));
  app().num0 = 9;
  open_recorder();
  record_take();
  save_take("zz");
  EXPECT_EQ(list_value("PL", 15), "zz");
  EXPECT_EQ(list_value("song", 15), "9");
  EXPECT_EQ(list_value("PL", 14), "t14");
  // A missing file also reads as "old" here, so the check fails both when the slot was not
  // replaced and when its file is gone.
  EXPECT_NE(storage().read_text(take_file(15)).value_or("old"), "old");
}

TEST_F(Recorder, UnsafeTakeNamesAreRefusedWithAMessage) {
  open_recorder();
  record_take();
  // Names are refused for path separators, the parent folder, control characters and length. The
  // one with a line feed would otherwise put a second line, y=1, into the take list.
  for (const std::string& name : std::vector<std::string>{"a/b", "..", "x\ny=1", "back\\slash", "tab\there", std::string(201, 'n')}) {
    SCOPED_TRACE(name);
    press(layout::voice::kSave);
    host().dialogs.answer(DialogAnswer::ok, name);
    frames(2);
    EXPECT_EQ(app().screen(), screens::record);
    // Exactly one dialog, so the name dialog has closed and the message is not shown twice.
    ASSERT_EQ(host().dialogs.open().size(), 1u);
    EXPECT_EQ(host().dialogs.open().back().type, "message");
    host().dialogs.answer(DialogAnswer::ok);
    frames(1);
    EXPECT_FALSE(storage().exists(kTakeList));
    EXPECT_TRUE(storage().exists(kCurrentTake));
  }
}

TEST_F(Recorder, LeavingTheRecorderStopsAndDeletesTheCurrentTake) {
  one_note(30);
  open_recorder();
  // One finished take lies in storage before the next recording starts, so leaving has to deal
  // with a file and a running recorder at once.
  record_take();
  press(layout::voice::kRecord);
  ASSERT_TRUE(host().recorder.recording());
  app().goto_screen(screens::main);
  frames(1);
  EXPECT_FALSE(host().recorder.recording());
  EXPECT_FALSE(storage().exists(kCurrentTake));
  EXPECT_EQ(app().playing, 0);
}

TEST_F(Recorder, TheMainScreenButtonTellsAboutHeadphones) {
  const Rect& r = layout::main_screen::kNav[7].r;
  tap(static_cast<float>(r.cx()), static_cast<float>(r.cy()));
  // Waits at most five frames for the screen to change; the headphone advice must be the latest
  // dialog by then.
  frames_until(screens::record, 5);
  EXPECT_EQ(last_dialog(), "سجل صوتك مع المعزوفات المثبتة , قم باستخدام هيدفون الراس للتسجيل");
}

}  // namespace
}  // namespace mk::test
