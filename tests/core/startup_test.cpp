/*
 * Takes the app through start-up on a test host and checks what it reads, writes, shows and asks
 * the network for. Files a test needs are put into storage before the app starts, because start-up
 * is when they are read. start_to_main() then goes all the way to the main screen, while start()
 * with counted frames stops on the way. Results are read from the app's fields, the storage and
 * the host's records of dialogs and requests. A network reply is queued by the test after the
 * request has gone out and takes effect in the next frame.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/settings.h"
#include "core/startup.h"
#include "tuning/intonation_choice.h"
#include "platform/ini.h"
#include "tests/support/app_fixture.h"

namespace mk {
namespace {

using StartupTest = test::AppTest;

// The default slots live in memory alone: the settings file holds the stamp and no slot sections.
// The playlist file gets its full 100 lines at once, and zero songs still count as one page.
TEST_F(StartupTest, FirstRunUsesDefaultSlotsAndWritesOnlyTheVersionStamp) {
  start_to_main();
  EXPECT_EQ(app().sel_ekaaa, (std::array<int, 4>{0, 1, 15, 3}));
  EXPECT_EQ(app().sel_tone, (std::array<int, 4>{0, 1, 2, 3}));
  EXPECT_EQ(*storage().read_text("quvi2.ini"), "[vv]\nv=3.4.4\n");
  auto lines = storage().read_lines("Playlist.ini");
  ASSERT_TRUE(lines);
  EXPECT_EQ(lines->size(), 100u);
  EXPECT_EQ(app().listnumber, 0);
  EXPECT_EQ(app().AllPageNo, 1);
}

TEST_F(StartupTest, AnOlderVersionIsReplacedAndTheSlotsKept) {
  storage().write_text("quvi2.ini",
                       "[vv]\nv=3.1\n[ekaaa]\nsel0=7\nsel3=119\n[tone]\nsel1=14\nsel2=\"9\"\n");
  start_to_main();
  IniFile ini(storage(), "quvi2.ini");
  EXPECT_EQ(ini.read_string("vv", "v", ""), "3.4.4");
  EXPECT_EQ(ini.read_real("ekaaa", "sel0", -1), 7);
  // sel1 and sel2 are not in the file and keep their defaults 1 and 15, while sel0 and sel3 come
  // from it.
  EXPECT_EQ(app().sel_ekaaa, (std::array<int, 4>{7, 1, 15, 119}));
  // sel2 is stored in quotes and still reads as the number 9.
  EXPECT_EQ(app().sel_tone, (std::array<int, 4>{0, 14, 9, 3}));
}

// A settings change that cannot be written is told to the user, once until a
// write succeeds again; the old file is kept.
TEST_F(StartupTest, ASettingsFileThatCannotBeWrittenIsToldOnce) {
  start_to_main();
  const auto file = *storage().resolve("quvi2.ini");
  // Puts a directory where the file belongs, with an entry inside so that it is not empty, and the
  // write fails. This works even for root, whom permission bits would not stop.
  auto block = [&] {
    std::filesystem::remove_all(file);
    std::filesystem::create_directories(file / "in the way");
  };
  // Counts the dialogs still open; the test closes none, so the number is a running total.
  auto messages = [&] { return host().dialogs.open().size(); };
  block();
  EXPECT_EQ(choose_intonation(app(), "53-comma"), "");
  ASSERT_EQ(messages(), 1u);
  EXPECT_EQ(host().dialogs.open().front().type, "message");
  EXPECT_EQ(host().dialogs.open().front().text, "تعذر حفظ الإعدادات");
  write_quick_slot(app(), "tone", 0, 5);  // still failing: not told again
  EXPECT_EQ(messages(), 1u);
  EXPECT_TRUE(std::filesystem::is_directory(file));

  // With the path free the write succeeds, which adds no message but arms the next one: the
  // failure after the second block() brings the total to 2.
  std::filesystem::remove_all(file);
  write_quick_slot(app(), "tone", 0, 5);
  EXPECT_EQ(messages(), 1u);
  EXPECT_EQ(IniFile(storage(), "quvi2.ini").read_real("tone", "sel0", -1), 5);
  block();
  write_quick_slot(app(), "ekaaa", 1, 7);
  EXPECT_EQ(messages(), 2u);
}

TEST_F(StartupTest, LogoStopsOnTheNextToLastImageAndTheIntroOpensFiveFramesLater) {
  app().start();
  frames(1);  // the start-up screen opens
  auto* logo = host().runtime().find<logo_o>();
  ASSERT_NE(logo, nullptr);
  const int n = logo->image_count();
  long long reached = -1;
  // The cap of 200 frames ends the test with a failure, not a hang, if the screen never changes.
  for (int i = 0; i < 200 && app().screen() == screens::startup; ++i) {
    // Images count from 0, so n - 2 is the next to last. frame() is already one past the frame
    // that has just run, hence the - 1 here and in the check after the loop.
    if (reached < 0 && logo->image() == n - 2) reached = host().runtime().frame() - 1;
    frames(1);
    // The logo belongs to the start-up screen, so its pointer is used only while that screen is
    // still the current one.
    if (app().screen() == screens::startup) { EXPECT_LE(logo->image(), n - 2); }
  }
  ASSERT_GE(reached, 0);
  // The leave step asks for the intro in frame reached + 5; it opens after
  // that frame's drawing.
  EXPECT_EQ(host().runtime().frame() - 1, reached + 5);
  EXPECT_EQ(app().screen(), screens::intro);
  EXPECT_EQ(app().lang, 2);
}

// lang starts at 1 so that finding 2 later proves start-up set it. One sheet lies in a subfolder,
// so the removal has to go down the whole tree.
TEST_F(StartupTest, StartupClearsSheetsAndMakesThePlaylistFile) {
  storage().write_text("notat0/3.jpg", "x");
  storage().write_text("notat1/sub/4.jpg", "x");
  app().lang = 1;
  start_to_main();
  EXPECT_FALSE(storage().exists("notat0"));
  EXPECT_FALSE(storage().exists("notat1"));
  EXPECT_EQ(app().lang, 2);
  EXPECT_TRUE(host().device.awake);
  EXPECT_FALSE(host().device.double_tap_events);
  EXPECT_EQ(app().sound().name(app().InstroName[12]), "Piano12");
  EXPECT_EQ(app().PlayArray.size(), 1u);
}

TEST_F(StartupTest, ThePlaylistIsReadAndCounted) {
  std::vector<std::string> lines(100);
  for (int i = 0; i < 49; ++i) lines[static_cast<size_t>(i)] = "song" + std::to_string(i);
  lines.resize(60);  // a short file: missing lines read as empty
  storage().write_lines("Playlist.ini", lines);
  start_to_main();
  EXPECT_EQ(app().Playlist[48], "song48");
  EXPECT_EQ(app().Playlist[99], "");
  // Names fill entries 0 to 48, so 49 are counted, and they need a second page.
  EXPECT_EQ(app().listnumber, 49);
  EXPECT_EQ(app().AllPageNo, 2);
}

// lastmm is 1 when the reply's stamp differs from the stored one, with the new stamp in lastmm1,
// and 2 when there is nothing new. Before an answer it is 0.
struct StampCase {
  const char* stored;  // "lastmm.ini" content, nullptr for none
  const char* body;
  int lastmm;
  const char* lastmm1;
};

class StampTest : public test::AppTest, public ::testing::WithParamInterface<StampCase> {};

TEST_P(StampTest, TheStampReplySetsLastmm) {
  const StampCase& c = GetParam();
  if (c.stored) storage().write_text("lastmm.ini", c.stored);
  app().start();
  frames(2);
  ASSERT_EQ(host().net.requests().size(), 1u);
  EXPECT_EQ(host().net.requests()[0].path, "/quvinet/lastmm.php");
  // The reply carries status 500 and still counts as an answer; a reply is ignored when its third
  // field is false, as in the last test.
  host().net.queue_reply({"GET", "/quvinet/lastmm.php", true, 500, c.body});
  frames(1);
  EXPECT_EQ(app().lastmm, c.lastmm);
  EXPECT_EQ(app().lastmm1, c.lastmm1);
}

// "a 2024" with its newline is cut down to 2024 before comparing: equal to a stored 2024 it gives
// 2, against 2023 or no file it gives 1.
INSTANTIATE_TEST_SUITE_P(
    Replies, StampTest,
    ::testing::Values(StampCase{nullptr, "a 2024\n", 1, "2024"},
                      StampCase{"[lastmm]\nlastmm=2024\n", "a 2024\n", 2, ""},
                      StampCase{"[lastmm]\nlastmm=2023\n", "2024", 1, "2024"},
                      StampCase{nullptr, "", 2, ""}));

TEST_F(StartupTest, AMissingStampReplyIsAskedAgainByTheMainScreen) {
  start_to_main();
  EXPECT_EQ(app().lastmm, 0);
  EXPECT_EQ(host().net.requests().size(), 2u);  // start-up, then the main screen
  host().net.queue_reply({"GET", "/quvinet/lastmm.php", false, 0, ""});  // failed: ignored
  // Both replies wait for the same frame, so the failed one must neither set a value nor block the
  // good one behind it.
  host().net.queue_reply({"GET", "/quvinet/lastmm.php", true, 200, "77"});
  frames(1);
  EXPECT_EQ(app().lastmm, 1);
  EXPECT_EQ(app().lastmm1, "77");
}

}  // namespace
}  // namespace mk
