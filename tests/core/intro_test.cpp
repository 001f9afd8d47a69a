/*
 * Drives the intro screen and its neighbours through the headless host. Taps and frames go in, and
 * the results are read from live objects, the log of opened links, the sound log and the current
 * screen. SetUp runs until the intro is showing, so frame counts in the tests start from there.
 * Animations advance by frame, which makes their values exact enough to check.
 */
#include <gtest/gtest.h>

#include "core/intro.h"
#include "core/layout.h"
#include "core/navigation.h"
#include "tests/support/app_fixture.h"

namespace mk {
namespace {

class IntroTest : public test::AppTest {
 protected:
  void SetUp() override {
    app().start();
    frames_until(screens::intro);
  }
  template <class T>
  T* find() {
    return host().runtime().find<T>();
  }
  // Looks an object up by its kind name and gives null if there is none or it is not a LinkButton.
  LinkButton* link(const char* kind) {
    return dynamic_cast<LinkButton*>(host().runtime().find(kind));
  }
};

TEST_F(IntroTest, LinkButtonsFadeInAfterTwentyFramesAndWorkBefore) {
  LinkButton* maker = link("privacy_o");
  ASSERT_NE(maker, nullptr);
  EXPECT_EQ(maker->opacity, 0);
  Rect r = layout::intro::kLinkMaker;
  tap(r.x + 5, r.y + 5);  // before it shows
  ASSERT_EQ(host().device.opened_urls.size(), 1u);
  EXPECT_EQ(host().device.opened_urls[0], host().platform().deployment.maker_url);
  frames(18);  // 20 frames since the screen opened
  EXPECT_EQ(maker->opacity, 0);
  frames(10);
  // Ten frames of fading reach one half. Ten more would reach 1, so the 20 below also show that
  // the opacity stops there.
  EXPECT_NEAR(maker->opacity, 0.5, 1e-6);
  frames(20);
  EXPECT_EQ(maker->opacity, 1);
  Rect p = layout::intro::kLinkPrivacy;
  tap(p.x + 5, p.y + 5);
  EXPECT_EQ(host().device.opened_urls.back(), host().platform().deployment.privacy_url);
}

TEST_F(IntroTest, LanguagePictureToggleFlipsThePictureOnly) {
  Rect r = layout::intro::kLang;
  tap(r.x + 2, r.y + 2);
  EXPECT_EQ(app().arbeng, 1);
  tap(r.x + 2, r.y + 2);
  EXPECT_EQ(app().arbeng, 0);
  EXPECT_EQ(app().lang, 2);
}

TEST_F(IntroTest, PromotionIconsSwingBetweenTenDegrees) {
  auto* icon = find<promo_icon>();
  ASSERT_NE(icon, nullptr);
  // Both extremes start at 0 and widen frame by frame; 500 frames are enough to reach each end of
  // the swing.
  float lo = 0, hi = 0;
  for (int i = 0; i < 500; ++i) {
    frames(1);
    lo = std::min(lo, icon->angle());
    hi = std::max(hi, icon->angle());
  }
  EXPECT_NEAR(lo, -10, 1e-3);
  EXPECT_NEAR(hi, 10, 1e-3);
}

TEST_F(IntroTest, EnterOpensTheMainScreenAndStopsAllSounds) {
  // Set to 1 first, so that the 2 checked below must come from the Enter button.
  app().lang = 1;
  Rect r = layout::intro::kEnter;
  tap(r.x + 10, r.y + 10);
  frames(1);
  EXPECT_EQ(app().screen(), screens::main);
  EXPECT_EQ(app().lang, 2);
  bool stopped = false;
  for (const auto& c : host().sound.log()) stopped |= c.op == "stop_all";
  EXPECT_TRUE(stopped);
}

TEST_F(IntroTest, TheFadeCoverGoesAwayInElevenFrames) {
  app().goto_screen(screens::main);
  frames(1);
  auto* cover = find<black_fade_in_o_1>();
  ASSERT_NE(cover, nullptr);
  // At 0.1 a step, one step leaves 0.9 and ten more bring it to 0, when the cover removes itself.
  EXPECT_NEAR(cover->opacity(), 0.9, 1e-6);  // its first step ran
  frames(10);
  EXPECT_EQ(find<black_fade_in_o_1>(), nullptr);
}

TEST_F(IntroTest, BackReturnsToTheScreenTheLibraryWasEnteredFrom) {
  struct Case {
    std::string from;
    const char* expect;
  };
  for (const Case& c : {Case{"", screens::main}, Case{screens::tone, screens::tone},
                        Case{"no-such-screen", screens::main}}) {
    // A screen holding nothing but a back button at the top left, where the tap at 10,10 lands.
    host().runtime().define_screen(
        {"test_lab", {[this] { return std::make_unique<back>(app(), Rect{0, 0, 50, 50}); }}});
    app().goto_screen("test_lab");
    frames(1);
    app().roomcomefrom = c.from;
    tap(10, 10);
    frames(1);
    // A name that no screen was defined under leads to the main screen.
    EXPECT_EQ(app().screen(), c.expect) << c.from;
  }
}

}  // namespace
}  // namespace mk
