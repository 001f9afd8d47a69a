// Screens that have nothing to show say what would be there and how to get
// it, in the app's language.
#include <gtest/gtest.h>

#include "core/state_line.h"
#include "tests/support/app_fixture.h"

namespace mk::test {
namespace {

class StateLines : public AppTest {
 protected:
  // Compares whole strings, so a line drawn in pieces or with extra text does not match; only the
  // latest frame counts.
  bool drawn(const std::string& text) {
    for (const auto& it : host().draw.last_frame())
      if (it.kind == headless::DrawItem::Kind::text && it.name == text) return true;
    return false;
  }
};

TEST_F(StateLines, EmptySongAndTakeListsSaySoInTheAppsLanguage) {
  start_to_main();
  const struct {
    const char* screen;
    const char* arabic;
    const char* english;
  } cases[] = {
      {screens::music, "لا توجد أغاني محفوظة بعد: سجل على لوحة المفاتيح ثم احفظ",
       "No saved songs yet: record on the keyboard, then save"},
      {screens::mysongs, "لا توجد تسجيلات بعد: سجل صوتك على شاشة التسجيل ثم احفظه",
       "No takes yet: record your voice on the recorder screen, then save it"},
  };
  for (const auto& c : cases) {
    app().goto_screen(c.screen);
    frames(2);
    ASSERT_EQ(app().screen(), c.screen);
    // The language changes while the screen is already open, so the line has to be chosen anew
    // when drawn, not once on opening.
    app().lang = 2;
    frames(1);
    EXPECT_TRUE(drawn(in_app_language(app(), c.arabic, c.english))) << c.screen;
    // Guards the check above: if shaping returned its input unchanged, unshaped Arabic on the
    // screen would pass too.
    EXPECT_NE(in_app_language(app(), c.arabic, c.english), c.arabic);  // shaped for drawing
    app().lang = 1;
    frames(1);
    EXPECT_TRUE(drawn(c.english)) << c.screen;
    // Going back to the main screen gives the next case the same starting point.
    app().goto_screen(screens::main);
    frames(2);
  }
}

}  // namespace
}  // namespace mk::test
