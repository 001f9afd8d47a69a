// The keyboard in a real window: mouse and fingers press keys, and the
// read-back shows each key in its picture state, at any window size.
#include <gtest/gtest.h>

#include "core/keyboard.h"
#include "tests/sdl/sdl_fixture.h"
#include "tests/support/key_points.h"

namespace mk::test {
namespace {


struct WindowCase {
  int w, h;
};

class KeyboardWindowTest : public DesktopTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(KeyboardWindowTest, MousePressDrawsTheKeyPressed) {
  open(GetParam().w, GetParam().h);
  if (IsSkipped()) return;
  start_to_main();
  frames(2);
  EXPECT_EQ(pixel(white_key_x(2), kWhiteKeyY), kWhiteUp);

  mouse(true, white_key_x(2), kWhiteKeyY);
  frames(1);
  EXPECT_EQ(app().KeySub[2], 1);
  EXPECT_EQ(pixel(white_key_x(2), kWhiteKeyY), kWhitePressed);
  EXPECT_EQ(pixel(white_key_x(3), kWhiteKeyY), kWhiteUp);
  EXPECT_EQ(pixel(black_key_x(0), kBlackKeyY), kBlackUp);

  frames(3);  // held: stays pressed
  EXPECT_EQ(pixel(white_key_x(2), kWhiteKeyY), kWhitePressed);

  mouse(false, white_key_x(2), kWhiteKeyY);
  frames(2);
  EXPECT_EQ(app().KeySub[2], 0);
  EXPECT_EQ(pixel(white_key_x(2), kWhiteKeyY), kWhiteUp);
}

TEST_P(KeyboardWindowTest, LayoutFillsTheWindowWithBlackBars) {
  open(GetParam().w, GetParam().h);
  if (IsSkipped()) return;
  start_to_main();
  frames(1);
  SDL_Surface* s = host().captured();
  ASSERT_NE(s, nullptr);
  const sdl::Viewport& v = host().draw.view();
  EXPECT_EQ(s->w, v.output_w);
  EXPECT_EQ(s->h, v.output_h);
  // The layout touches two opposite edges; the other two get black bars.
  float lw = kLayoutWidth * v.scale, lh = kLayoutHeight * v.scale;
  EXPECT_TRUE(std::abs(lw - static_cast<float>(v.output_w)) < 1 ||
              std::abs(lh - static_cast<float>(v.output_h)) < 1);
  if (v.offset_y >= 2) {
    EXPECT_EQ(pixel_at(s, v.output_w / 2, 0), (Rgb{0, 0, 0}));
  }
  if (v.offset_x >= 2) {
    EXPECT_EQ(pixel_at(s, 0, v.output_h / 2), (Rgb{0, 0, 0}));
  }
  EXPECT_EQ(pixel(640, 300), kMainBackground);
}

INSTANTIATE_TEST_SUITE_P(Sizes, KeyboardWindowTest,
                         ::testing::Values(WindowCase{1280, 720}, WindowCase{1920, 1080},
                                           WindowCase{1000, 800}, WindowCase{1600, 600}),
                         [](const auto& info) {
                           return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

TEST_F(DesktopTest, ResizedWindowKeepsTheLayoutInPlace) {
  start_to_main();
  mouse(true, white_key_x(3), kWhiteKeyY);
  frames(1);
  const int textures = host().draw.live_textures();
  for (auto [w, h] : {std::pair{1920, 1080}, std::pair{900, 700}, std::pair{1280, 720}}) {
    SCOPED_TRACE(w);
    host().window().resize(w, h);
    frames(2);  // while the size settles the pictures are scaled as they are
    EXPECT_EQ(host().draw.view().window_w, w);
    EXPECT_EQ(pixel(white_key_x(3), kWhiteKeyY), kWhitePressed);
    EXPECT_EQ(pixel(white_key_x(4), kWhiteKeyY), kWhiteUp);
    frames(12);  // then fitted to the new size
    EXPECT_EQ(pixel(white_key_x(3), kWhiteKeyY), kWhitePressed);
    EXPECT_EQ(pixel(black_key_x(2), kBlackKeyY), kBlackUp);
  }
  // Fitting again replaces the old copies; at most the file's own pixels
  // were added for the frames of scaling.
  EXPECT_LE(host().draw.live_textures(), 2 * textures);
  mouse(false, white_key_x(3), kWhiteKeyY);
  frames(1);
}

TEST_F(DesktopTest, TwoFingersHoldTwoKeys) {
  start_to_main();
  finger(SDL_FINGERDOWN, 101, white_key_x(4), kWhiteKeyY);
  finger(SDL_FINGERDOWN, 202, black_key_x(1), kBlackKeyY);  // Eb1, key 16
  frames(1);
  EXPECT_EQ(app().KeySub[4], 1);
  EXPECT_EQ(app().KeySub[16], 1);
  EXPECT_EQ(app().OldKey[4], 1);
  EXPECT_EQ(app().OldKey[16], 1);
  EXPECT_EQ(pixel(white_key_x(4), kWhiteKeyY), kWhitePressed);
  EXPECT_EQ(pixel(black_key_x(1), kBlackKeyY), kBlackPressed);

  frames(5);
  EXPECT_EQ(app().KeySub[4], 1);
  EXPECT_EQ(app().KeySub[16], 1);

  // One finger slides to the next key, the other lifts.
  finger(SDL_FINGERMOTION, 101, white_key_x(5), kWhiteKeyY);
  finger(SDL_FINGERUP, 202, black_key_x(1), kBlackKeyY);
  frames(2);
  EXPECT_EQ(app().KeySub[4], 0);
  EXPECT_EQ(app().KeySub[5], 1);
  EXPECT_EQ(app().KeySub[16], 0);
  EXPECT_EQ(pixel(white_key_x(5), kWhiteKeyY), kWhitePressed);
  EXPECT_EQ(pixel(black_key_x(1), kBlackKeyY), kBlackUp);
  finger(SDL_FINGERUP, 101, white_key_x(5), kWhiteKeyY);
  frames(2);
  EXPECT_EQ(app().KeySub[5], 0);
}

TEST_F(DesktopTest, AFourthTouchIsIgnored) {
  start_to_main();
  finger(SDL_FINGERDOWN, 1, white_key_x(0), kWhiteKeyY);
  finger(SDL_FINGERDOWN, 2, white_key_x(2), kWhiteKeyY);
  mouse(true, white_key_x(4), kWhiteKeyY);
  finger(SDL_FINGERDOWN, 3, white_key_x(6), kWhiteKeyY);
  frames(1);
  EXPECT_EQ(app().KeySub[0], 1);
  EXPECT_EQ(app().KeySub[2], 1);
  EXPECT_EQ(app().KeySub[4], 1);
  EXPECT_EQ(app().KeySub[6], 0);
  // A freed point serves the next finger.
  finger(SDL_FINGERUP, 1, white_key_x(0), kWhiteKeyY);
  frames(1);
  finger(SDL_FINGERDOWN, 4, white_key_x(8), kWhiteKeyY);
  frames(1);
  EXPECT_EQ(app().KeySub[0], 0);
  EXPECT_EQ(app().KeySub[8], 1);
}

TEST_F(DesktopTest, TapBetweenTwoFramesIsPressedThenReleased) {
  start_to_main();
  mouse(true, white_key_x(1), kWhiteKeyY);
  mouse(false, white_key_x(1), kWhiteKeyY);
  frames(1);
  EXPECT_EQ(app().KeySub[1], 1);
  EXPECT_EQ(app().OldKey[1], 1);
  frames(1);
  EXPECT_EQ(app().KeySub[1], 0);
}

// The computer keyboard plays by scancode: what the key says on a French
// (AZERTY) layout does not matter, its position does.
void scancode(Uint32 type, SDL_Scancode sc, Uint32 window, bool repeat = false,
              Uint16 mod = KMOD_NONE) {
  SDL_Event e{};
  e.type = type;
  e.key.windowID = window;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.scancode = sc;
  e.key.keysym.sym = SDLK_w;  // the letter an AZERTY keyboard prints on Z
  e.key.keysym.mod = mod;
  SDL_PushEvent(&e);
}

TEST_F(DesktopTest, ComputerKeysPlayByPositionAndLetGoOnFocusLossOrADialog) {
  start_to_main();
  scancode(SDL_KEYDOWN, SDL_SCANCODE_Z, window_id());
  scancode(SDL_KEYDOWN, SDL_SCANCODE_S, window_id());
  scancode(SDL_KEYDOWN, SDL_SCANCODE_I, window_id());
  frames(1);
  EXPECT_EQ(app().KeySub[0], 1);
  EXPECT_EQ(app().KeySub[15], 1);
  EXPECT_EQ(app().KeySub[14], 1);
  EXPECT_EQ(pixel(white_key_x(0), kWhiteKeyY), kWhitePressed);
  // Repeats and shortcuts start nothing; a key up lets go.
  scancode(SDL_KEYDOWN, SDL_SCANCODE_Z, window_id(), true);
  scancode(SDL_KEYDOWN, SDL_SCANCODE_X, window_id(), false, KMOD_LCTRL);
  scancode(SDL_KEYUP, SDL_SCANCODE_I, window_id());
  frames(1);
  EXPECT_EQ(app().KeySub[0], 1);
  EXPECT_EQ(app().KeySub[1], 0);
  EXPECT_EQ(app().KeySub[14], 0);
  // Focus lost: keys whose release the window will never see are let go.
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  e.window.windowID = window_id();
  SDL_PushEvent(&e);
  frames(1);
  EXPECT_EQ(app().KeySub[0], 0);
  EXPECT_EQ(app().KeySub[15], 0);
  // While a text dialog shows, typing is the dialog's.
  host().dialogs.text_input("name", "");
  frames(1);
  scancode(SDL_KEYDOWN, SDL_SCANCODE_C, window_id());
  frames(1);
  EXPECT_EQ(app().KeySub[2], 0);
}

// Frames are drawn only when they change, and then only the changed pixels
// (software renderer): the pixels must be those of the whole frame drawn.
TEST_F(DesktopTest, AFrameOfChangesOnlyHasThePixelsOfTheWholeFrame) {
  start_to_main();
  const long long shown = host().presented();
  frames(3);
  EXPECT_EQ(host().presented(), shown);  // nothing changed: nothing presented
  auto copy = [&] {
    SDL_Surface* s = host().captured();
    return std::vector<Uint8>(static_cast<const Uint8*>(s->pixels),
                              static_cast<const Uint8*>(s->pixels) + s->h * s->pitch);
  };
  for (int k : {0, 15, 7, 24}) {
    host().input.keys.press(KeySource::computer_keyboard, k);
    frames(1);
    host().input.keys.release_all();
    host().input.keys.press(KeySource::computer_keyboard, (k + 3) % kKeys);
    frames(1);
  }
  EXPECT_GT(host().presented(), shown);
  const std::vector<Uint8> partial = copy();
  host().draw.invalidate();
  frames(1);
  const std::vector<Uint8> whole = copy();
  ASSERT_EQ(partial.size(), whole.size());
  EXPECT_TRUE(partial == whole);
  EXPECT_EQ(pixel(white_key_x(2), kWhiteKeyY), kWhitePressed);  // the last press: (24 + 3) % 25
}

}  // namespace
}  // namespace mk::test
