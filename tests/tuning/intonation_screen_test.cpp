// The intonation screen: reached from the maqam picker, it chooses a system,
// steps and resets a lowered form's cents, moves the reference pitch, writes
// Scala files, and tells of a tuning file it cannot use.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/headless/draw.h"
#include "tests/support/app_fixture.h"
#include "text/bidi_text.h"
#include "text/utf8.h"
#include "tuning/intonation_choice.h"
#include "tuning/intonation_screen.h"
#include "tuning/tuning_systems.h"

namespace mk {
namespace {

class IntonationScreenTest : public test::AppTest {
 protected:
  void SetUp() override {
    start_to_main();
    app().goto_screen(screens::mkamat);
    frames(1);
    tap(1100, 655);  // the picker's intonation button
    ASSERT_EQ(app().screen(), kIntonationScreen);
  }
  void tap_row(int i) { tap(900, static_cast<float>(96 + 52 * i + 23)); }
  // The lower value of a class's cell is its lowered form, the upper one its natural.
  void tap_cell(int c, bool natural = false) { tap(static_cast<float>(40 + 100 * c + 48), natural ? 484 : 528); }
};

TEST_F(IntonationScreenTest, ChoosesStepsResetsAndGoesBack) {
  tap_row(2);  // AEU
  EXPECT_EQ(app().intonation.system, "AEU");
  const double aeu = app().intonation.lowered_cents(11);
  tap_cell(11);  // B
  tap(230, 588);  // +1
  EXPECT_DOUBLE_EQ(app().intonation.lowered_cents(11), aeu + 1) << "the step keeps the fraction";
  tap(100, 588);  // -1
  tap(100, 588);
  EXPECT_DOUBLE_EQ(app().intonation.lowered_cents(11), aeu - 1);
  EXPECT_EQ(app().intonation.lowered_cents(4), aeu) << "only the selected class moves";
  // The natural of G, from its Pythagorean place.
  const double g = app().intonation.natural_cents(7);
  tap_cell(7, true);
  tap(230, 588);
  EXPECT_DOUBLE_EQ(app().intonation.natural_cents(7), g + 1);
  EXPECT_DOUBLE_EQ(app().intonation.lowered_cents(11), aeu - 1) << "the other form stays";
  tap(410, 588);  // reset: both forms
  EXPECT_EQ(app().intonation.lowered_cents(11), aeu);
  EXPECT_EQ(app().intonation.natural_cents(7), g);

  tap(925, 588);  // reference +1 Hz
  EXPECT_EQ(app().intonation.reference, 441);
  for (int i = 0; i < 60; ++i) tap(635, 588);  // down, and no further than 415
  EXPECT_EQ(app().intonation.reference, 415);

  // Kept in the settings.
  auto ini = storage().read_text("quvi2.ini");
  ASSERT_TRUE(ini);
  EXPECT_NE(ini->find("system=AEU"), std::string::npos);

  tap(120, 665);  // back
  EXPECT_EQ(app().screen(), screens::mkamat);
}

TEST_F(IntonationScreenTest, ArabicTextsWithNumbersReadRightToLeft) {
  std::vector<std::string> texts;
  auto drawn = [&] {
    texts.clear();
    for (const auto& item : host().draw.last_frame())
      if (item.kind == headless::DrawItem::Kind::text) texts.push_back(item.name);
  };
  auto shown = [&](const std::string& t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); };
  tap_row(1);  // 53-comma
  frames(1);
  drawn();
  // The source in Arabic, broken into lines in reading order, each laid out.
  const TuningSystem* s = find_system("53-comma");
  ASSERT_NE(s, nullptr);
  const std::vector<std::string> lines = bidi_lines(s->source_arabic, 58);
  ASSERT_GT(lines.size(), 1u);
  for (const std::string& line : lines) EXPECT_TRUE(shown(line)) << line;
  EXPECT_FALSE(shown(s->source)) << "not the English";
  // The picker's label: "الضبط: 53 كوما" with the number after the colon.
  tap(120, 665);  // back to the picker
  frames(1);
  drawn();
  const std::string label = bidi_display("الضبط: " + isolate("53 كوما"));
  EXPECT_TRUE(shown(label));
  const std::u32string visual = utf8_decode(label);
  EXPECT_LT(visual.find(U"53"), visual.find(U':')) << "drawn left of the colon, read after it";
}

TEST_F(IntonationScreenTest, SavesScalaFilesThatAppearAsChoices) {
  tap_row(1);  // 53-comma
  tap(1120, 588);  // save
  // Dialogs take their Arabic in reading order and shape it themselves.
  ASSERT_EQ(host().dialogs.open().size(), 1u);
  EXPECT_EQ(host().dialogs.open().back().text, "ادخل اسم ملف الضبط");
  host().dialogs.answer(DialogAnswer::ok, "my rast");
  frames(1);
  EXPECT_TRUE(storage().exists("tunings/my rast.scl"));
  EXPECT_TRUE(storage().exists("tunings/my rast.kbm"));
  ASSERT_EQ(host().dialogs.open().size(), 1u);
  EXPECT_EQ(host().dialogs.open().back().text, "تم حفظ ملف الضبط: my rast");
  host().dialogs.answer(DialogAnswer::ok);  // the message that it was saved
  frames(1);
  // Shown as a choice the next time the screen opens.
  app().goto_screen(screens::mkamat);
  frames(1);
  tap(1100, 655);
  tap_row(6);
  EXPECT_EQ(app().intonation.system, "my rast");
  EXPECT_NEAR(app().intonation.lowered_cents(4), -2 * 1200.0 / 53, 1e-4);
}

TEST_F(IntonationScreenTest, ABadTuningFileIsToldAndChangesNothing) {
  storage().make_folder(kTuningsFolder);
  storage().write_text("tunings/bad.scl", "bad\n2\n3/0\n2/1\n");
  app().goto_screen(screens::mkamat);
  frames(1);
  tap(1100, 655);
  tap_row(6);  // bad
  EXPECT_EQ(app().intonation.system, "24-EDO");
  ASSERT_EQ(host().dialogs.open().size(), 1u);
  EXPECT_NE(host().dialogs.open().back().text.find("line 3"), std::string::npos);
  EXPECT_EQ(host().dialogs.open().back().text.rfind("تعذر استخدام ملف الضبط: ", 0), 0u);
}

}  // namespace
}  // namespace mk
