// The main screen's sliders, quick slots and drawing on the headless app.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/layout.h"
#include "core/main_screen.h"
#include "instruments/catalogue.h"
#include "instruments/voices.h"
#include "platform/headless/draw.h"
#include "rhythm/rhythm_catalogue.h"
#include "tests/support/app_fixture.h"

namespace mk::test {
namespace {

namespace ms = layout::main_screen;

// Drives the main screen through touches on a headless app and checks three results: the app's
// fields, the calls logged by the sound host and the items drawn in the last frame. The fixture
// starts each test on the main screen. Its helpers turn slider numbers and layout rectangles into
// finger positions. A touch or a changed field needs a frame to run before drawing is checked,
// because the draw queries look at the last frame only. Tests that set slots, voices or language
// by hand reopen the screen before they check labels and highlights.
class MainScreen : public AppTest {
 protected:
  void SetUp() override { start_to_main(); }

  // Looks the controller up at each call instead of keeping it, since reopen() rebuilds it. A
  // reference taken before a reopen must not be used after it.
  main_draw& md() {
    auto* m = host().runtime().find<main_draw>();
    EXPECT_NE(m, nullptr);
    return *m;
  }
  // Reopens the main screen (its controller rebuilt).
  void reopen() {
    // Going by way of another screen makes the main screen open anew, so values set by a test
    // beforehand count in its highlights and labels.
    app().goto_screen(screens::tone);
    frames(1);
    app().goto_screen(screens::main);
    frames(1);
  }
  // Grabs slider n by its handle and drags it to height y.
  void drag(int n, float y) {
    // The finger goes down 20 below the handle's present top, which runs from 235 at fraction 0 to
    // 115 at fraction 1. The move then brings the top to y itself, without keeping the 20: at y
    // 205 the fraction is (235 - 205) / 120 = 0.25. Down, move and up each get their own frame.
    const float x = static_cast<float>(ms::kSliderX[static_cast<size_t>(n)] + 22);
    const float top = static_cast<float>(235 - 120 * slider_fraction(app(), n));
    down(0, x, top + 20);
    frames(1);
    host().input.move(0, x, y);
    frames(1);
    up(0);
    frames(1);
  }
  // Takes the rhythm's number, as held in ekaaa, and not a slot or its index: index 15 is number
  // 392.
  SoundId rhythm(int number) { return app().sound().sound(rhythm_resource_name(number)); }
  bool drew_text(const std::string& t) {
    const auto& items = host().draw.last_frame();
    return std::any_of(items.begin(), items.end(), [&](const headless::DrawItem& d) {
      return d.kind == headless::DrawItem::Kind::text && d.name == t;
    });
  }
  // Counts pictures at exactly this position, so callers must form x and y as the screen does. A
  // negative state matches any state; for slots, 1 is lit and 0 is unlit.
  int drawn(const std::string& sprite, float x, float y, int state = -1) {
    int n = 0;
    for (const auto& d : host().draw.last_frame())
      if (d.kind == headless::DrawItem::Kind::picture && d.name == sprite && d.x == x && d.y == y &&
          (state < 0 || d.state == state))
        ++n;
    return n;
  }
  void tap_rect(const Rect& r) { tap(static_cast<float>(r.cx()), static_cast<float>(r.cy())); }
};

TEST_F(MainScreen, SlidersTakeTheClampedHeightAndShowTheirLabels) {
  struct Case {
    int n;
    float y;
    double value;
    const char* label;
  };
  // Heights beyond the track test the clamping at both ends. On the last slider, 175 is the middle
  // and gives 100; one pixel higher gives 101, so the speed is kept in whole steps.
  const Case cases[] = {
      {0, 60, 1, "100"},   {0, 300, 0, "0"},     {0, 175, 0.5, "50"},
      {1, 60, 100, "100"}, {1, 205, 25, "25"},   {2, 300, 0.8, "80"},
      {2, 60, 1.2, "120"}, {2, 175, 1.0, "100"}, {3, 175, 100, "100"},
      {3, 174, 101, "101"}, {3, 400, 50, "50"},
  };
  // The cases share one app, so each drag starts where the slider's previous case left the handle.
  for (const Case& c : cases) {
    drag(c.n, c.y);
    const double v = c.n == 0 ? app().S_vol : c.n == 1 ? app().E_vol : c.n == 2 ? app().ES_vol : app().spedmusic;
    EXPECT_NEAR(v, c.value, 1e-9) << c.n << " at " << c.y;
    EXPECT_EQ(slider_label(app(), c.n), c.label) << c.n << " at " << c.y;
    EXPECT_EQ(md().grabbed(), main_draw::kNone);
    EXPECT_TRUE(drew_text(c.label));
    // The handle sits on the value.
    const float top = static_cast<float>(235 - 120 * slider_fraction(app(), c.n));
    EXPECT_EQ(drawn("slider_handle", static_cast<float>(ms::kSliderX[static_cast<size_t>(c.n)]), top), 1);
  }
}

TEST_F(MainScreen, RhythmSlidersActOnTheRunningRhythmAtOnce) {
  // The slot pressed is 1 because slot 0 is lit on the first opening, and pressing a lit slot
  // starts nothing.
  tap_rect(ms::rhythm_slot(1));
  const SoundId r = rhythm(377 + app().sel_ekaaa[1]);
  ASSERT_TRUE(app().sound().playing(r));
  // Height 205 is a quarter of the way up, so E_vol becomes 25 and the gain 0.25. Height 115 below
  // is the top of the pitch slider, 1.2. Both are read from the rhythm already sounding, with no
  // new press.
  drag(1, 205);
  EXPECT_DOUBLE_EQ(app().sound().gain(r), 0.25);
  drag(2, 115);
  EXPECT_DOUBLE_EQ(app().sound().pitch(r), 1.2);
}

TEST_F(MainScreen, PressesOffTheHandleGrabNothing) {
  const float x = static_cast<float>(ms::kSliderX[0] + 22);
  // S_vol 1: the handle's top is at 115; the band is 100..170.
  for (float y : {99.0f, 171.0f, 230.0f}) {
    down(0, x, y);
    frames(1);
    EXPECT_EQ(md().grabbed(), main_draw::kNone) << y;
    up(0);
    frames(1);
  }
  // The upper edge itself still grabs, one pixel below the 99 that failed above.
  down(0, x, 100);
  frames(1);
  EXPECT_EQ(md().grabbed(), 0);
  up(0);
  frames(1);
}

TEST_F(MainScreen, PlaybackSpeedIsLockedDuringAPlayback) {
  app().PKS = 1;
  const float x = static_cast<float>(ms::kSliderX[3] + 22);
  // At speed 100 the top is at 175, so the press at 185 is well on the handle. Only the lock can
  // be what refuses it.
  const float top = static_cast<float>(235 - 120 * slider_fraction(app(), 3));
  down(0, x, top + 10);
  frames(1);
  EXPECT_EQ(md().grabbed(), main_draw::kNone);
  ASSERT_EQ(host().dialogs.open().size(), 1u);
  EXPECT_EQ(host().dialogs.open().front().text, main_draw::kSpeedLocked);
  // Had the handle been grabbed, this move would have raised the speed well above 100.
  host().input.move(0, x, 120);
  frames(1);
  EXPECT_EQ(app().spedmusic, 100);
  up(0);
  frames(1);
  // The locked handle is drawn faded.
  for (const auto& d : host().draw.last_frame()) {
    if (d.name == "slider_handle" && d.x == static_cast<float>(ms::kSliderX[3])) {
      EXPECT_FLOAT_EQ(d.opacity, 0.6f);
    }
  }
}

TEST_F(MainScreen, FirstOpeningHighlightsSlotZeroAndItsPressOnlyUnlights) {
  // ekaaa starts at 377 and slot 0 holds index 0.
  EXPECT_EQ(app().ekaaa, 377);
  EXPECT_EQ(md().rhythm_highlight(), 0);
  EXPECT_EQ(drawn("slot", static_cast<float>(ms::rhythm_slot(0).x), 346, 1), 1);
  host().sound.take_log();
  // A press on a lit slot takes the highlight away and starts nothing, and ekaaa keeps its number.
  // It therefore takes a second press to hear the rhythm, and a third one stops it.
  tap_rect(ms::rhythm_slot(0));
  EXPECT_EQ(md().rhythm_highlight(), main_draw::kNone);
  EXPECT_FALSE(app().sound().playing(rhythm(377)));
  // Pressed again, it starts from the beginning.
  tap_rect(ms::rhythm_slot(0));
  EXPECT_EQ(md().rhythm_highlight(), 0);
  EXPECT_TRUE(app().sound().playing(rhythm(377)));
  tap_rect(ms::rhythm_slot(0));
  EXPECT_FALSE(app().sound().playing(rhythm(377)));
  EXPECT_EQ(app().ekaaa, 377);
}

TEST_F(MainScreen, RhythmSlotStartsItsRhythmAndMovesTheHighlight) {
  app().E_vol = 70;
  app().ES_vol = 1.1;
  // A looping piano note is set going first, to show that starting a rhythm from a slot silences
  // it.
  const SoundId piano = app().sound().sound("Piano0");
  host().sound.play(piano, true);
  app().stekaaa0 = app().now() - 2000;
  tap_rect(ms::rhythm_slot(2));  // holds index 15
  EXPECT_EQ(app().ekaaa, 377 + 15);
  EXPECT_EQ(md().rhythm_highlight(), 2);
  EXPECT_FALSE(app().sound().playing(piano));
  const SoundId r = rhythm(392);
  EXPECT_TRUE(app().sound().playing(r));
  EXPECT_DOUBLE_EQ(app().sound().gain(r), 0.7);
  EXPECT_DOUBLE_EQ(app().sound().pitch(r), 1.1);
  EXPECT_NE(app().ssound_, kNoInstance);
  // stekaaa is the time from stekaaa0 to the press, in milliseconds: the 2000 set above plus about
  // one frame of 16.7, with a frame and 1 ms of tolerance. eqaafix must hold exactly the same
  // value.
  EXPECT_NEAR(app().stekaaa, 2000 + 1000.0 / 60, 1000.0 / 60 + 1);
  EXPECT_DOUBLE_EQ(app().eqaafix, app().stekaaa);
}

TEST_F(MainScreen, QuickSlotValuesNameAndStartTheirRhythms) {
  struct Case {
    int value, number;
    const char* english;
  };
  for (const Case& c : {Case{0, 377, "Shaaby1"}, Case{119, 496, "Amazigi"}}) {
    app().lang = 1;
    // With a slot lit for the current rhythm, the tap below would only unlight it.
    app().ekaaa = -1;  // no slot lit
    app().sel_ekaaa[3] = c.value;
    reopen();
    EXPECT_EQ(md().rhythm_labels()[3], c.english);
    tap_rect(ms::rhythm_slot(3));
    EXPECT_EQ(app().ekaaa, c.number);
    EXPECT_TRUE(app().sound().playing(rhythm(c.number)));
  }
  app().lang = 2;
  app().sel_ekaaa[0] = 0;
  reopen();
  // The expected text holds the joined letter forms in drawing order, left to right, so the word's
  // last letter comes straight after the digit. The word typed in the usual way would not match.
  EXPECT_EQ(md().rhythm_labels()[0], "1ﻲﺒﻌﺷ");
  EXPECT_TRUE(drew_text("1ﻲﺒﻌﺷ"));
}

TEST_F(MainScreen, OpeningHighlightsTheLastMatchingSlots) {
  struct Case {
    std::array<int, 4> tone;
    std::string snd, second;
    int ekaaa;
    std::array<int, 4> rhythm;
    int main_hl, second_hl, rhythm_hl;
  };
  // Where two slots hold the same choice the later one lights: Piano in slots 0 and 2 gives 2, and
  // rhythm index 15 in slots 1 and 2 gives 2. Number 400 is index 23, which no slot holds, so -1
  // is expected. The last case shows that an unmatched voice does not keep the rhythm slot from
  // lighting.
  const Case cases[] = {
      {{0, 5, 0, 3}, "Piano", "", 377, {0, 1, 15, 3}, 2, -1, 0},
      {{7, 1, 2, 3}, "Nay", "", 377 + 15, {0, 15, 15, 3}, 0, -1, 2},
      {{1, 2, 7, 3}, "Flut", "", -1, {0, 1, 15, 3}, 2, -1, -1},
      {{0, 7, 2, 3}, "Piano", "Nay", 400, {0, 1, 15, 3}, 0, 1, -1},
      {{1, 2, 3, 4}, "Piano", "", 377, {5, 6, 7, 8}, -1, -1, -1},
      {{0, 1, 2, 3}, "Unknown", "", 377, {0, 1, 2, 3}, -1, -1, 0},
  };
  for (const Case& c : cases) {
    app().sel_tone = c.tone;
    app().snd = c.snd;
    app().nagmteen = c.second;
    app().ekaaa = c.ekaaa;
    app().sel_ekaaa = c.rhythm;
    reopen();
    EXPECT_EQ(md().main_highlight(), c.main_hl) << c.snd;
    EXPECT_EQ(md().second_highlight(), c.second_hl) << c.snd << "+" << c.second;
    EXPECT_EQ(md().rhythm_highlight(), c.rhythm_hl) << c.ekaaa;
  }
}

TEST_F(MainScreen, TheDualVoiceButtonTakesTheSecondHighlightAway) {
  app().sel_tone = {0, 7, 2, 3};
  app().nagmteen = "Nay";
  reopen();
  ASSERT_EQ(md().second_highlight(), 1);
  // No reopen follows, so the highlight must change on the screen as it stands.
  tap_rect(layout::main_screen::kModifiers[2].r);  // the dual-voice button
  EXPECT_EQ(app().nagmteen, "");
  EXPECT_EQ(app().screen(), screens::main);
  EXPECT_EQ(md().second_highlight(), main_draw::kNone);
  EXPECT_EQ(drawn("slot", static_cast<float>(ms::instrument_slot(1).x), 346, 1), 0);
}

TEST_F(MainScreen, InstrumentSlotsSelectTheMainVoice) {
  app().sel_tone = {0, 7, 2, 3};
  app().snd = "Piano";
  app().nagmteen = "Nay";
  reopen();
  EXPECT_TRUE(drew_text("Piano+Nay"));
  ASSERT_EQ(md().second_highlight(), 1);
  // The current second instrument's slot does nothing, nor does the main one's.
  tap_rect(ms::instrument_slot(1));
  EXPECT_EQ(app().snd, "Piano");
  EXPECT_EQ(app().nagmteen, "Nay");
  tap_rect(ms::instrument_slot(0));
  EXPECT_EQ(app().nagmteen, "Nay");
  // Another slot selects its instrument alone.
  host().sound.take_log();
  tap_rect(ms::instrument_slot(2));
  EXPECT_EQ(app().snd, instrument_at(2)->name);
  EXPECT_EQ(app().nagmteen, "");
  EXPECT_EQ(md().main_highlight(), 2);
  EXPECT_EQ(md().second_highlight(), main_draw::kNone);
  // The log was emptied just before the tap, so what is searched here comes from the selection
  // alone.
  for (const auto& call : host().sound.log()) EXPECT_NE(call.op, "play") << call.name;  // no preview
  EXPECT_EQ(app().InstroName[0], app().sound().sound(instrument_sound_name(*instrument_at(2), 0)));
  EXPECT_EQ(drawn("slot", static_cast<float>(ms::instrument_slot(2).x), 346, 1), 1);
  EXPECT_EQ(drawn("slot", static_cast<float>(ms::instrument_slot(1).x), 346, 0), 1);
}

// Choosing an instrument while a sustained note is held releases it over the
// release time in both voices (a main choice turns the dual voice off). While
// recording the release goes into the key's column, and the finger still down
// starts the new instrument's note.
TEST_F(MainScreen, AnInstrumentSlotReleasesTheHeldNotes) {
  // Slot 1 holds index 0, the Piano, which is pressed later while Violin and Bouq sound together.
  app().sel_tone = {8, 0, 2, 3};
  app().snd = "Violin";
  give_intrument(app());
  app().nagmteen = "Bouq";
  give_intrument1(app());
  app().sadaa = 500;
  reopen();
  app().record = 1;
  app().starttime = app().now();
  down(0, 44, 650);  // C1
  frames(2);
  const SoundId violin = app().sound().sound("Violin0"), bouq = app().sound().sound("Bouq0");
  ASSERT_TRUE(app().sound().playing(violin));
  ASSERT_TRUE(app().sound().playing(bouq));
  host().sound.take_log();
  const Rect piano = ms::instrument_slot(1);
  // The tap uses finger 1, so finger 0 stays down on C1 throughout. That is why the new voice
  // sounds there without another touch.
  tap(static_cast<float>(piano.cx()), static_cast<float>(piano.cy()), 1);
  ASSERT_EQ(app().snd, "Piano");
  for (const char* name : {"Violin0", "Bouq0"}) {
    bool faded = false;
    for (const auto& c : host().sound.log())
      faded = faded || (c.op == "gain" && c.name == name && c.gain == 0 && c.fade_ms == 500);
    EXPECT_TRUE(faded) << name;
  }
  // Longer than the 500 ms release set in sadaa, so both fades have ended when the gains are read.
  host().wait(600);
  EXPECT_EQ(app().sound().gain(violin), 0);
  EXPECT_EQ(app().sound().gain(bouq), 0);
  EXPECT_TRUE(app().sound().playing(app().sound().sound("Piano0")));
  EXPECT_EQ(app().SingleKeyCount[0], 3);  // press, release, press
  up(0);
  frames(1);
  EXPECT_EQ(app().SingleKeyCount[0], 4);
}

TEST_F(MainScreen, RhythmFromASlotDuringARecordingReplaysAtItsOffsetAtFullSpeedOnly) {
  for (int speed : {100, 80}) {
    app().ekaaa = -1;
    reopen();  // no slot lit: the press starts its rhythm
    tap(layout::main_record.x, layout::main_record.y);  // opens a recording
    ASSERT_EQ(app().record, 1);
    // Two frames, about 33 ms, are taken off so that the slot's press lands near 3500 ms into the
    // recording, as eqaafix confirms below.
    host().wait(3500 - 2 * 1000.0 / 60);
    tap(static_cast<float>(ms::rhythm_slot(1).cx()), static_cast<float>(ms::rhythm_slot(1).cy()));
    const int number = app().ekaaa;
    ASSERT_EQ(number, 377 + app().sel_ekaaa[1]) << speed;
    EXPECT_NEAR(app().eqaafix, 3500, 1000.0 / 60 + 1);
    const double offset = app().eqaafix;
    down(1, 100, 650);  // a key, so that the performance has a length
    frames(2);
    up(1);
    frames(1);
    host().wait(3000);
    tap(layout::main_stop.x, layout::main_stop.y);  // ends the recording
    ASSERT_EQ(app().record, 0);
    // The speed changes only after the recording has ended, so both rounds record alike and differ
    // only in playback.
    app().spedmusic = speed;
    host().sound.take_log();
    tap(layout::main_play.x, layout::main_play.y);
    const double start = app().starttime;
    ASSERT_EQ(app().playing, 1);
    double started = -1;
    // Steps at most 600 frames, about 10 s, and leaves early once the rhythm is seen or the
    // playback ends. A started of -1 afterwards means that it was not replayed.
    for (int i = 0; i < 600 && app().playing == 1 && started < 0; ++i) {
      frames(1);
      for (const auto& call : host().sound.log())
        if (call.op == "play" && call.name == rhythm_resource_name(number)) started = call.time_ms;
    }
    if (speed == 100) {
      ASSERT_GE(started, 0);
      // The rhythm may not come before its recorded offset, and may be late by one frame and 1 ms
      // at most. At speed 80 it must not start at all.
      EXPECT_GE(started - start, offset);
      EXPECT_LE(started - start, offset + 1000.0 / 60 + 1);
    } else {
      EXPECT_LT(started, 0);
    }
    // Stops the playback so that the next speed's round can open a new recording.
    tap(layout::main_stop.x, layout::main_stop.y);
  }
}

TEST_F(MainScreen, KeyLabelsFollowSamblAndTheBadgeTheStamp) {
  app().Sambl = 1;
  frames(1);
  EXPECT_TRUE(drew_text("C1"));
  EXPECT_TRUE(drew_text("Bb2"));
  // The value 2 changes the letter names to sol-fa names, and 0 below takes the labels away.
  app().Sambl = 2;
  frames(1);
  EXPECT_TRUE(drew_text("SOL#"));
  EXPECT_FALSE(drew_text("C1"));
  app().Sambl = 0;
  frames(1);
  EXPECT_FALSE(drew_text("DO"));
  EXPECT_FALSE(drew_text("C3"));
  EXPECT_EQ(drawn("badge", 104, 1), 0);
  app().lastmm = 1;
  frames(1);
  EXPECT_EQ(drawn("badge", 104, 1), 1);
}

TEST_F(MainScreen, CompactDisplayShowsFlagsLengthAndTitle) {
  app().music_time = 12.6;
  app().select = "song";
  // These indices count semitones from 1, so C#1 is 2 and E1 is 5, unlike KeySub, where E1 is 2.
  tonekey_sub(app(), 5) = 1;   // E1, a white key
  tonekey_sub(app(), 2) = 1;   // C#1, a black key
  host().runtime().create<main_draw1>(app());
  frames(1);
  // The length 12.6 is shown rounded to 13, and the space after it is part of the drawn text.
  EXPECT_TRUE(drew_text("13 "));
  EXPECT_TRUE(drew_text("song"));
  int white = 0, black = 0;
  for (const auto& d : host().draw.last_frame()) {
    white += d.name == "qt_mark_white";
    black += d.name == "qt_mark_black";
  }
  EXPECT_GE(white, 1);
  EXPECT_GE(black, 1);
}

}  // namespace
}  // namespace mk::test
