// Dialogs drawn in the window: typing, confirming, cancelling, answers
// reaching only the object that kept the dialog's id, and the layout of
// Arabic text right to left.
#include <gtest/gtest.h>

#include "platform/sdl/bidi.h"
#include "tests/sdl/sdl_fixture.h"

namespace mk::test {
namespace {

struct Answer {
  Handle handle;
  DialogAnswer answer;
  std::string text;
};

// Asks one dialog when created and keeps the answers to its own id.
class Asker : public Object {
 public:
  enum class Ask { text, question, message };
  Asker(Ask ask, std::string prompt, std::string def)
      : ask_(ask), prompt_(std::move(prompt)), def_(std::move(def)) {}
  const char* kind() const override { return "Asker"; }
  void create() override {
    Dialogs& d = runtime().platform().dialogs;
    id = ask_ == Ask::text       ? d.text_input(prompt_, def_)
         : ask_ == Ask::question ? d.question(prompt_)
                                 : d.message(prompt_);
  }
  void async(const AsyncEvent& e) override {
    ++events_seen;
    if (e.kind == AsyncKind::dialog && e.handle == id) answers.push_back({e.handle, e.answer, e.text});
  }
  Handle id = kNoHandle;
  std::vector<Answer> answers;
  int events_seen = 0;

 private:
  Ask ask_;
  std::string prompt_, def_;
};

class DialogTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    if (IsSkipped()) return;
    start_to_main();
  }
  Asker& ask(Asker::Ask a, const std::string& prompt, const std::string& def = "") {
    return host().runtime().create<Asker>(a, prompt, def);
  }
  sdl::SdlDialogs& dialogs() { return host().dialogs; }
  void click(const Rect& r) {
    mouse(true, r.x + r.w / 2, r.y + r.h / 2);
    mouse(false, r.x + r.w / 2, r.y + r.h / 2);
  }
};

TEST_F(DialogTest, TypedTextReachesTheAskingObject) {
  Asker& a = ask(Asker::Ask::text, "Song name", "ab");
  frames(1);
  ASSERT_TRUE(dialogs().active());
  type_text("xyz");
  key(SDLK_BACKSPACE);
  key(SDLK_LEFT);
  type_text("-");
  frames(1);
  EXPECT_EQ(dialogs().current_input(), "abx-y");
  EXPECT_TRUE(a.answers.empty());
  key(SDLK_RETURN);
  frames(1);
  EXPECT_FALSE(dialogs().active());
  ASSERT_EQ(a.answers.size(), 1u);
  EXPECT_EQ(a.answers[0].handle, a.id);
  EXPECT_EQ(a.answers[0].answer, DialogAnswer::ok);
  EXPECT_EQ(a.answers[0].text, "abx-y");
  frames(3);
  EXPECT_EQ(a.answers.size(), 1u);  // answered once
}

TEST_F(DialogTest, ASecondDialogsAnswerDoesNotReachTheFirstAsker) {
  Asker& first = ask(Asker::Ask::text, "First", "one");
  Asker& second = ask(Asker::Ask::text, "Second", "");
  ASSERT_NE(first.id, second.id);
  frames(1);
  key(SDLK_RETURN);  // the first shows first
  frames(1);
  ASSERT_EQ(first.answers.size(), 1u);
  EXPECT_EQ(first.answers[0].text, "one");
  EXPECT_TRUE(second.answers.empty());
  ASSERT_TRUE(dialogs().active());
  EXPECT_EQ(dialogs().current_handle(), second.id);

  type_text("two");
  key(SDLK_RETURN);
  frames(1);
  EXPECT_GE(first.events_seen, 2);  // it was offered the second answer...
  ASSERT_EQ(first.answers.size(), 1u);  // ...and did not take it
  ASSERT_EQ(second.answers.size(), 1u);
  EXPECT_EQ(second.answers[0].handle, second.id);
  EXPECT_EQ(second.answers[0].text, "two");
}

TEST_F(DialogTest, EscapeAndButtonsAnswer) {
  struct Case {
    Asker::Ask ask;
    bool by_key, confirm;
    DialogAnswer expected;
  };
  const Case cases[] = {
      {Asker::Ask::text, true, false, DialogAnswer::cancel},
      {Asker::Ask::question, true, true, DialogAnswer::yes},
      {Asker::Ask::question, true, false, DialogAnswer::no},
      {Asker::Ask::question, false, true, DialogAnswer::yes},
      {Asker::Ask::question, false, false, DialogAnswer::no},
      {Asker::Ask::text, false, true, DialogAnswer::ok},
      {Asker::Ask::text, false, false, DialogAnswer::cancel},
      {Asker::Ask::message, true, false, DialogAnswer::ok},
      {Asker::Ask::message, false, true, DialogAnswer::ok},
      // An Arabic prompt: the buttons stay where they are.
      {Asker::Ask::question, false, true, DialogAnswer::yes},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    std::string prompt = n == 9 ? "\u0647\u0644 \u062a\u0631\u064a\u062f \u0627\u0644\u062d\u0630\u0641\u061f"
                                : "Sure?";
    Asker& a = ask(c.ask, prompt, "kept");
    frames(1);
    // Yes (or OK) on the left and No (or Cancel) on the right in every
    // question and text input, the app's language reading right to left.
    if (c.ask != Asker::Ask::message) {
      EXPECT_LT(dialogs().confirm_button().x, dialogs().other_button().x);
    }
    if (c.by_key) {
      key(c.confirm ? SDLK_RETURN : SDLK_ESCAPE);
    } else {
      click(c.confirm ? dialogs().confirm_button() : dialogs().other_button());
    }
    frames(1);
    ASSERT_EQ(a.answers.size(), 1u);
    EXPECT_EQ(a.answers[0].answer, c.expected);
    EXPECT_EQ(a.answers[0].text, c.expected == DialogAnswer::ok && c.ask == Asker::Ask::text ? "kept" : "");
    host().runtime().remove_object(a);
    ++n;
  }
}

TEST_F(DialogTest, PasteInsertsTheClipboardAtTheCursor) {
  ASSERT_EQ(SDL_SetClipboardText("XY\nZ"), 0);
  ask(Asker::Ask::text, "Name", "ab");
  frames(1);
  key(SDLK_HOME);
  key(SDLK_v, KMOD_LCTRL);
  key(SDLK_END);
  key(SDLK_INSERT, KMOD_LSHIFT);
  frames(1);
  EXPECT_EQ(dialogs().current_input(), "XY Zab" "XY Z");
  key(SDLK_ESCAPE);
  frames(1);
}

TEST_F(DialogTest, TheDialogTakesTheTouchesWhileItShows) {
  ask(Asker::Ask::message, "Hello");
  frames(1);
  mouse(true, 3 + 85 * 2 + 42, 650);
  frames(2);
  EXPECT_EQ(app().KeySub[2], 0);
  // A finger held on a key when a dialog opens is lifted from the app.
  key(SDLK_RETURN);
  frames(1);
  mouse(false, 3 + 85 * 2 + 42, 650);
  finger(SDL_FINGERDOWN, 7, 3 + 85 * 5 + 42, 650);
  frames(1);
  EXPECT_EQ(app().KeySub[5], 1);
  ask(Asker::Ask::message, "Again");
  frames(2);
  EXPECT_EQ(app().KeySub[5], 0);
  key(SDLK_RETURN);
  finger(SDL_FINGERUP, 7, 3 + 85 * 5 + 42, 650);
  frames(2);
}

TEST_F(DialogTest, TheTextInputShowsItsCursor) {
  for (const char* prompt : {"Name?", "\u0627\u0633\u0645 \u0627\u0644\u0644\u062d\u0646"})
  for (const char* typed : {"", "abc"}) {
    SCOPED_TRACE(std::string(prompt) + " / " + typed);
    ask(Asker::Ask::text, prompt, typed);
    frames(1);
    int cursor = 0;
    for (float x = 272; x < 1008; x += 0.5f) {
      Rgb c = pixel(x, 400);
      if (c.b > 120 && c.r < 80 && c.g < 80) ++cursor;
    }
    EXPECT_GT(cursor, 0);
    key(SDLK_RETURN);
    frames(1);
  }
}

TEST_F(DialogTest, ArabicTypingIsShownRightToLeft) {
  ask(Asker::Ask::text, "\u0627\u0633\u0645 \u0627\u0644\u0644\u062d\u0646", "");
  frames(1);
  type_text("\u0633\u0644\u0627\u0645");  // "salam"
  frames(2);
  EXPECT_EQ(dialogs().current_input(), "\u0633\u0644\u0627\u0645");
  // The typed word sits at the field's right end (the field spans 270-1010).
  int right = 0, left = 0;
  for (float x = 280; x < 1000; x += 1) {
    Rgb c = pixel(x, 400);
    if (c.r < 128 && c.g < 128 && c.b < 128) (x < 640 ? left : right)++;
  }
  EXPECT_GT(right, 0);
  EXPECT_EQ(left, 0);
  key(SDLK_RETURN);
  frames(1);
}

TEST_F(DialogTest, LinesOfArabicAndPathsDoNotOverlap) {
  // The export message: an Arabic line, then a path on each line in an
  // isolate. Each line's ink is a band of its own between the panel's top
  // and the button.
  const std::string fsi = "\u2068", pdi = "\u2069";
  ask(Asker::Ask::message, "\u062a\u0645 \u0627\u0644\u062a\u0635\u062f\u064a\u0631 \u0627\u0644\u0649:\n" + fsi +
                               "/tmp/a b/rast test.wav" + pdi + "\n" + fsi + "/tmp/a b/rast test.mid" + pdi);
  frames(1);
  int bands = 0;
  bool inked = false;
  for (float y = 200; y < 455; y += 1) {
    bool row = false;
    for (float x = 270; x < 1010 && !row; x += 1) {
      const Rgb c = pixel(x, y);
      row = c.r < 110 && c.g < 110 && c.b < 110;
    }
    if (row && !inked) ++bands;
    inked = row;
  }
  EXPECT_EQ(bands, 3);
  EXPECT_EQ(sdl::bidi_line(fsi + "/tmp/a b/x.wav" + pdi, true).visual, "/tmp/a b/x.wav") << "the marks are not drawn";
  key(SDLK_RETURN);
  frames(1);
}

struct BidiCase {
  const char* logical;
  bool rtl_if_neutral;
  const char* visual;
  bool rtl;
};

TEST(Bidi, ShapesAndReordersLikeAPlatformDialog) {
  const BidiCase cases[] = {
      {"abc", false, "abc", false},
      {"", true, "", true},
      {"123", true, "123", true},
      {"123", false, "123", false},
      // lam + alef make one ligature.
      {"\u0644\u0627", false, "\uFEFB", true},
      // "salam": meem isolated, lam-alef final, seen initial; right to left.
      {"\u0633\u0644\u0627\u0645", false, "\uFEE1\uFEFC\uFEB3", true},
      // A Latin start keeps the line left to right; the Arabic word turns.
      {"abc \u0633\u0644\u0627\u0645", false, "abc \uFEE1\uFEFC\uFEB3", false},
      // Numbers inside Arabic keep their own order.
      {"\u0628 12", false, "12 \uFE8F", true},
  };
  for (const BidiCase& c : cases) {
    SCOPED_TRACE(c.logical);
    sdl::BidiLine l = sdl::bidi_line(c.logical, c.rtl_if_neutral);
    EXPECT_EQ(l.visual, c.visual);
    EXPECT_EQ(l.rtl, c.rtl);
  }
  sdl::BidiLine lig = sdl::bidi_line("\u0633\u0644\u0627\u0645");
  ASSERT_EQ(lig.to_visual.size(), 4u);
  EXPECT_EQ(lig.to_visual[0], 2);  // seen at the right end
  // Lam and alef share the ligature: one maps to it, the other to nothing.
  EXPECT_EQ(std::max(lig.to_visual[1], lig.to_visual[2]), 1);
  EXPECT_EQ(std::min(lig.to_visual[1], lig.to_visual[2]), -1);
  EXPECT_EQ(lig.to_visual[3], 0);
  EXPECT_TRUE(sdl::starts_rtl("12 \u0628 abc"));
  EXPECT_FALSE(sdl::starts_rtl("12 abc \u0628"));
}

}  // namespace
}  // namespace mk::test
