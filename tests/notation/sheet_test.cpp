/*
 * Drives the sheet screen through taps and frames on the headless platform, then checks the screen
 * object, the last drawn frame, the sound log and the share record. A downloaded sheet is cut into
 * two strips on entering; while played is 1, tttt grows by spednotat2 each frame until it reaches
 * V::kEnd. The link has to be set before entering, because the strips are built then. Two further
 * fixtures check that the layout has no overlaps and what the paper says without a sheet.
 */
#include <gtest/gtest.h>

#include "core/layout.h"
#include "notation/sheet_screen.h"
#include "platform/headless/device.h"
#include "platform/headless/dialogs.h"
#include "platform/headless/draw.h"
#include "tests/support/app_fixture.h"

namespace mk::test {
namespace {

namespace V = sheet_view;
namespace L = layout::sheet;

class SheetTest : public AppTest {
 protected:
  void SetUp() override { start_to_main(); }

  // A downloaded sheet of the online collection's song 12.
  void download_sheet() {
    // The bytes carry just the JPEG start marker and no real image, which is enough for the
    // headless drawing. The first link is where the sheet is read from, the second the name it is
    // shared under.
    storage().make_folder("notat1");
    ASSERT_TRUE(storage().write_text("notat1/12.jpg", "\xff\xd8 sheet bytes"));
    app().linknotat2 = "notat1/12.jpg";
    app().linknotat2_ = "/Notat/1_12.jpg";
  }
  void enter() {
    app().goto_screen(screens::notat2);
    frames(1);
    ASSERT_EQ(app().screen(), screens::notat2);
  }
  // Dereferences the lookup without a check, so call it only while the sheet screen is the current
  // one.
  main_draw_notat2& view() { return *app().rt.find<main_draw_notat2>(); }
  void press(const Rect& r) { tap(static_cast<float>(r.cx()), static_cast<float>(r.cy())); }
  headless::HeadlessDraw& draw() { return host().draw; }
};

// The library hands the sheet over as its real path in the storage folder;
// a storage path is taken as well.
TEST_F(SheetTest, StripsAreBuiltFromTheTenRowsAndReleasedOnLeaving) {
  for (bool real_path : {false, true}) {
  download_sheet();
  // Replaces the relative link set by download_sheet with the full path to the same file.
  if (real_path) app().linknotat2 = (storage().root() / "notat1" / "12.jpg").string();
  // Taken before entering, so the later counts are differences: two more while the screen is open,
  // none left over after leaving.
  const int before = draw().loaded_pictures();
  enter();
  ASSERT_NE(view().notatpaper, kNoPicture);
  ASSERT_NE(view().notatpaper1, kNoPicture);
  // Five rows on each strip; the sheet itself is released.
  EXPECT_EQ(draw().picture_name(view().notatpaper), "canvas:5 items");
  EXPECT_EQ(draw().picture_name(view().notatpaper1), "canvas:5 items");
  EXPECT_EQ(draw().picture_width(view().notatpaper), V::kStripW);
  EXPECT_EQ(draw().loaded_pictures(), before + 2);
  app().goto_screen(screens::main);
  frames(1);
  EXPECT_EQ(draw().loaded_pictures(), before);
  }
}

// A missing sheet, or a link that leaves the storage folder, leaves the
// strips empty and the screen working.
TEST_F(SheetTest, NoOrUnsafeSheetLeavesTheStripsEmpty) {
  // In turn: no link, a file that does not exist, a climb out of the storage folder, and an
  // absolute path. Going back to the main screen first makes each link meet a freshly entered
  // view.
  for (const char* link : {"", "notat0/99.jpg", "../outside.jpg", "/etc/passwd"}) {
    app().goto_screen(screens::main);
    frames(1);
    app().linknotat2 = link;
    enter();
    EXPECT_EQ(view().notatpaper, kNoPicture) << link;
    EXPECT_EQ(view().notatpaper1, kNoPicture) << link;
    press(L::kPlay);
    frames(1);
    EXPECT_EQ(view().played, 1);
    EXPECT_GT(view().tttt, 0);
  }
}

TEST_F(SheetTest, TheStaffEndsAfterItsLengthOverTheSpeed) {
  // Each pair multiplies to the same distance: 5 * 2916 = 10 * 1458 = 1 * 14580 = 14580.
  struct Case {
    double speed;
    int frames;
  } cases[] = {{5, 2916}, {10, 1458}, {1, 14580}};
  download_sheet();
  for (const Case& c : cases) {
    app().spednotat2 = c.speed;
    enter();
    // Set directly, since a tap on play runs frames of its own and would upset the exact count.
    view().played = 1;
    frames(c.frames);
    EXPECT_EQ(view().tttt, V::kEnd) << c.speed;
    // The frame that reaches the end still counts as playing; the next one clears played without
    // moving tttt further.
    EXPECT_EQ(view().played, 1) << c.speed;
    frames(1);
    EXPECT_EQ(view().tttt, V::kEnd) << c.speed;
    EXPECT_EQ(view().played, 0) << c.speed;
    // Both strips are then past the left edge: no staff is shown.
    for (const auto& item : draw().last_frame())
      if (item.name.rfind("canvas:", 0) == 0) {
        // The right edge is the left x plus the strip width as scaled on the screen.
        EXPECT_LE(item.x + V::kStripW * V::kScale, 0) << c.speed;
      }
    app().goto_screen(screens::main);
    frames(1);
  }
}

TEST_F(SheetTest, SpeedAreasStepWithinOneToTenAtOnce) {
  // At the limits a press changes nothing, and a value out of range is brought back: 40 becomes
  // 10, not 41.
  struct Case {
    double from;
    const Rect* area;
    double to;
  } cases[] = {{5, &L::kSpeedUp, 6}, {10, &L::kSpeedUp, 10}, {5, &L::kSpeedDown, 4},
               {1, &L::kSpeedDown, 1}, {40, &L::kSpeedUp, 10}};
  enter();
  for (const Case& c : cases) {
    app().spednotat2 = c.from;
    press(*c.area);
    EXPECT_EQ(app().spednotat2, c.to) << c.from;
  }
  // While scrolling the new speed is the next frame's step.
  app().spednotat2 = 5;
  view().played = 1;
  frames(1);
  press(L::kSpeedUp);
  // Read after the press, so that the frames of the tap itself do not count towards the step.
  const double t0 = view().tttt;
  frames(1);
  EXPECT_EQ(view().tttt - t0, 6);
}

TEST_F(SheetTest, PlayHaltsAndGoesOnReplayRestartsStopRewinds) {
  app().spednotat2 = 5;
  enter();
  press(L::kPlay);
  frames(10);
  EXPECT_EQ(view().played, 1);
  press(L::kPlay);
  const double halted = view().tttt;
  EXPECT_EQ(view().played, 0);
  frames(10);
  EXPECT_EQ(view().tttt, halted);
  press(L::kPlay);
  EXPECT_EQ(view().played, 1);
  // Already past the halt, because scrolling starts within the frames of the tap.
  EXPECT_GT(view().tttt, halted);

  // Replay while scrolling: back to the start, still scrolling.
  press(L::kReplay);
  EXPECT_EQ(view().played, 1);
  // The tap may scroll for up to two frames after the rewind, at 5 a frame, so tttt need not be
  // exactly 0.
  EXPECT_LE(view().tttt, 2 * 5);
  frames(5);
  EXPECT_GT(view().tttt, 0);

  press(L::kStop);
  EXPECT_EQ(view().played, 0);
  EXPECT_EQ(view().tttt, 0);
}

TEST_F(SheetTest, ShareAsksForPermissionFirstThenSharesUnderItsName) {
  download_sheet();
  app().linknotat2 = (storage().root() / "notat1" / "12.jpg").string();
  enter();
  // With the permission withheld the first press just obtains it; the user has to press again to
  // share.
  host().share.storage_permission = false;
  press(L::kShare);
  EXPECT_TRUE(host().share.storage_permission);
  EXPECT_TRUE(host().share.shared.empty());
  press(L::kShare);
  ASSERT_EQ(host().share.shared.size(), 1u);
  const auto& s = host().share.shared.front();
  EXPECT_EQ(s.path, "/Notat/1_12.jpg");
  EXPECT_EQ(s.title, "Share Notat:");
  EXPECT_EQ(s.text, "");
  EXPECT_EQ(s.mime_type, "image/*");
  // Sharing leaves a copy of the sheet in storage under the shared name, with the same content.
  EXPECT_EQ(storage().read_text("Notat/1_12.jpg"), storage().read_text("notat1/12.jpg"));
}

TEST_F(SheetTest, ShareWithoutSheetSharesNothing) {
  // The link names a sheet that was not downloaded, so the press must neither share nor open a
  // dialog.
  app().linknotat2 = "notat1/7.jpg";
  enter();
  press(L::kShare);
  EXPECT_TRUE(host().share.shared.empty());
  EXPECT_TRUE(host().dialogs.open().empty());
}

// Entering brings a playback to rest; the keyboard under the staff plays.
TEST_F(SheetTest, EnteringStopsThePlaybackAndTheKeyboardPlays) {
  // Faked by hand, as no song is needed to see that entering clears both flags.
  app().playing = 1;
  app().PKS = 1;
  enter();
  EXPECT_EQ(app().playing, 0);
  EXPECT_EQ(app().PKS, 0);
  // x is 45 + 85 * 3 = 300, the middle of white key 3, and y 650 lies below the black keys.
  down(0, 45 + 85 * 3, 650);
  frames(1);
  int plays = 0;
  for (const auto& c : host().sound.log()) plays += c.op == "play" && c.name == "Piano3";
  EXPECT_EQ(plays, 1);
  up(0);
  frames(1);
}

TEST_F(SheetTest, MainScreenButtonOpensTheView) {
  const Rect& r = layout::main_screen::kNav[5].r;
  press(r);
  frames(1);
  EXPECT_EQ(app().screen(), screens::notat2);
}

}  // namespace
}  // namespace mk::test

namespace mk::test {
namespace {

// Every control and label of the sheet screen has its own place.
TEST(SheetLayout, NoControlOrLabelOverlapsAnother) {
  namespace L = layout::sheet;
  const std::pair<const char*, Rect> parts[] = {
      {"speed up", L::kSpeedUp},   {"speed down", L::kSpeedDown}, {"speed", L::kSpeedText},
      {"play", L::kPlay},          {"stop", L::kStop},            {"share", L::kShare},
      {"back", L::kBack},          {"title", L::kTitleText},      {"replay", L::kReplay},
      {"name label", L::kScreenLabel}, {"speed label", L::kSpeedLabel}};
  // Starting j at i + 1 takes each pair once and never compares a part with itself: 11 parts give
  // 55 pairs.
  for (size_t i = 0; i < std::size(parts); ++i)
    for (size_t j = i + 1; j < std::size(parts); ++j) {
      const Rect& a = parts[i].second;
      const Rect& b = parts[j].second;
      // The comparisons are strict, so parts that merely share an edge pass: one ending at x 100
      // and one starting at 100 do not overlap.
      const bool overlap = a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
      EXPECT_FALSE(overlap) << parts[i].first << " and " << parts[j].first;
    }
}

// Has no SetUp of its own, so the test must call start_to_main itself.
class SheetEmptyTest : public AppTest {};

TEST_F(SheetEmptyTest, WithoutASheetThePaperSaysWhereToGetOne) {
  start_to_main();
  app().linknotat2 = "";
  app().goto_screen(screens::notat2);
  frames(2);
  // Changed after the screen is open: the message has to follow the language on the next drawn
  // frame, not the one set on entering.
  app().lang = 1;
  frames(1);
  bool said = false;
  for (const auto& it : host().draw.last_frame())
    said = said || it.name == "No sheet for this song: download it in the library with the sheet button";
  EXPECT_TRUE(said);
}

}  // namespace
}  // namespace mk::test
