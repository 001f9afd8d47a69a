/*
 * Checks how a voice name or a catalogue position turns into a table of key sounds, with the app
 * running on its main screen. A test writes a name to snd or nagmteen, calls give_intrument or
 * give_intrument1, and reads the sounds' names back through InstroName or InstroName_. Writing the
 * name loads nothing by itself, so the call has to follow it. App state is kept between the cases
 * of a loop, so a case that needs a known start sets it again. Where the order or absence of sound
 * calls matters, take_log empties the log just before the step under test.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "core/keyboard.h"
#include "instruments/voices.h"
#include "tests/support/app_fixture.h"
#include "tuning/tuning.h"

namespace mk {
namespace {

class VoicesTest : public test::AppTest {
 protected:
  // Start-up leaves the Piano table loaded. Tests that expect Piano without selecting it rely on
  // this.
  void SetUp() override { start_to_main(); }

  std::string main_sound(int k) { return app().sound().name(app().InstroName[k]); }
  std::string second_sound(int k) { return app().sound().name(app().InstroName_[k]); }
  // A sound is named by its prefix and the key index from 0, so key 3 of Kanoon is "Kanoon3".
  // Going through all kKeys entries catches a table that was only partly switched.
  void expect_main_table(const std::string& prefix) {
    for (int k = 0; k < kKeys; ++k) EXPECT_EQ(main_sound(k), prefix + std::to_string(k));
  }
};

// The prefix need not resemble the name: Bazaq plays the Santoor sounds and Cello the Mzmar ones,
// while Flut and Nay share FLUT.
TEST_F(VoicesTest, MainVoiceLoadsTheRowOfEitherName) {
  struct Case {
    const char* snd;
    const char* prefix;
    int sustained;
  } cases[] = {
      {"Kanoon", "Kanoon", 0}, {"Qanoon", "Kanoon", 0}, {"Flut", "FLUT", 1}, {"Nay", "FLUT", 1},
      {"Bazaq", "Santoor", 0}, {"Cello", "Mzmar", 1},   {"Taud", "Taud", 1}, {"Piano", "Piano", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.snd);
    app().snd = c.snd;
    give_intrument(app());
    expect_main_table(c.prefix);
    EXPECT_EQ(app().ToneType, c.sustained);
    EXPECT_EQ(app().ToneRepeat, c.sustained);
  }
}

// Santoor, Mzmar and FLUT are prefixes of sounds, but the lookup goes by instrument name, so they
// select nothing.
TEST_F(VoicesTest, NamesWithoutARowChangeNothing) {
  for (const char* name : {"Santoor", "Mzmar", "", "Oud", "FLUT"}) {
    SCOPED_TRACE(name);
    // KeySub 2 with ToneType 1 is the state in which a real switch fades the old note. The empty
    // log below therefore shows that an unknown name is turned away before the fade.
    app().KeySub[4] = 2;
    app().OldKey[4] = 1;
    app().ToneType = 1;
    host().sound.take_log();
    app().snd = name;
    give_intrument(app());
    expect_main_table("Piano");
    EXPECT_EQ(app().KeySub[4], 2);
    EXPECT_EQ(app().OldKey[4], 1);
    EXPECT_EQ(app().ToneType, 1);
    EXPECT_TRUE(host().sound.log().empty());
  }
}

// After any selection the new sounds are natural and the keys at rest, while
// the tuning values stay for the next apply.
TEST_F(VoicesTest, SelectionResetsPitchAndKeyStatesButKeepsKeytone) {
  for (const auto& row : instrument_catalogue()) {
    SCOPED_TRACE(row.name);
    // Lower every key of the instrument first, so that the reset shows.
    app().snd = row.name;
    give_intrument(app());
    for (int k = 0; k < kKeys; ++k) lower_key(app(), k);
    app().snd = "Piano";
    give_intrument(app());
    // Every key is marked busy, so the zeros checked below can only come from the last selection.
    app().KeySub.fill(1);
    app().OldKey.fill(1);
    app().snd = row.name;
    give_intrument(app());
    for (int k = 0; k < kKeys; ++k) {
      EXPECT_EQ(app().sound().pitch(app().InstroName[k]), 1.0) << k;
      EXPECT_EQ(app().KeySub[k], 0);
      EXPECT_EQ(app().OldKey[k], 0);
      EXPECT_EQ(app().keytone[k], kQuarterTone);
    }
  }
}

TEST_F(VoicesTest, PlayerNotesOfTheOldSustainedVoiceFadeBeforeTheSwitch) {
  app().snd = "Violin";
  give_intrument(app());
  // KeySub 2 makes key 3 a note of the player. Its fade to gain 0 over 1000 ms must reach Violin3,
  // the sound in the table being left.
  app().KeySub[3] = 2;
  host().sound.take_log();
  app().snd = "Gitar";
  give_intrument(app());
  const auto& log = host().sound.log();
  ASSERT_FALSE(log.empty());
  // The fade comes first, on the old table's sound.
  bool faded = false;
  // The search ends at the fade, so Gitar calls are free to follow it but fail the test if they
  // come earlier.
  for (const auto& call : log) {
    if (call.op == "gain" && call.name == "Violin3" && call.fade_ms == 1000 && call.gain == 0) {
      faded = true;
      break;
    }
    EXPECT_NE(call.name.rfind("Gitar", 0), 0u) << "the new table came before the fade";
  }
  EXPECT_TRUE(faded);
}

TEST_F(VoicesTest, SecondVoiceLoadsItsTableOnly) {
  struct Case {
    const char* name;
    const char* prefix;
    int sustained;
  } cases[] = {{"Violin", "Violin", 1}, {"Gitar", "Gitar", 0}, {"Flut", "FLUT", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app().KeySub[2] = 2;
    host().sound.take_log();
    app().nagmteen = c.name;
    give_intrument1(app());
    for (int k = 0; k < kKeys; ++k) EXPECT_EQ(second_sound(k), c.prefix + std::to_string(k));
    EXPECT_EQ(app().ToneType_, c.sustained);
    EXPECT_EQ(app().ToneRepeat_, c.sustained);
    expect_main_table("Piano");
    EXPECT_EQ(app().KeySub[2], 2);
    // A pitch call here would mean that the second voice had run the reset that belongs to the
    // main voice.
    for (const auto& call : host().sound.log()) EXPECT_NE(call.op, "pitch");
  }
  // This must be a copy: a reference would follow the table and always compare equal.
  const auto before = app().InstroName_;
  for (const char* name : {"", "Mzmar"}) {
    app().nagmteen = name;
    give_intrument1(app());
    EXPECT_EQ(app().InstroName_, before) << name;
  }
}

TEST_F(VoicesTest, ApplierKnowsTheOlderNames) {
  struct Case {
    const char* snd;
    const char* table_after;  // prefix of the main table after the applier
  } cases[] = {
      {"Kanoon", "Kanoon"}, {"Qanoon", "Piano"}, {"Flut", "FLUT"}, {"Nay", "Piano"},
      {"Bazaq", "Santoor"}, {"Taud", "Taud"},   {"Mzmar", "Piano"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.snd);
    app().snd = "Piano";
    give_intrument(app());
    app().sadaa = 250;
    app().snd = c.snd;
    // Creating the object is enough to apply snd. sadaa goes from 250 to 1000 even for Qanoon,
    // which the applier does not know and which leaves the Piano table in place.
    auto& applier = app().rt.create<give_instroment_o>(app());
    EXPECT_EQ(app().sadaa, 1000);
    expect_main_table(c.table_after);
    app().rt.remove_object(applier);
  }
}

TEST_F(VoicesTest, SelectByPosition) {
  EXPECT_TRUE(select_instrument(app(), 12, false));
  EXPECT_EQ(app().snd, "Rababa");
  expect_main_table("Rababa");

  app().nagmteen = "Gitar";
  EXPECT_TRUE(select_instrument(app(), 7, true));
  EXPECT_EQ(app().nagmteen, "Nay");
  EXPECT_EQ(second_sound(5), "FLUT5");
  EXPECT_EQ(app().snd, "Rababa");

  // A main-voice choice switches the dual voice off.
  EXPECT_TRUE(select_instrument(app(), 0, false));
  EXPECT_EQ(app().nagmteen, "");

  // A damaged quick slot selects nothing.
  for (int bad : {-1, 15, 1000}) {
    // Position 14 is the last valid one, so 15 tests the first value past the end. Both voices
    // must refuse it.
    EXPECT_FALSE(select_instrument(app(), bad, false));
    EXPECT_FALSE(select_instrument(app(), bad, true));
  }
  EXPECT_EQ(app().snd, "Piano");
  EXPECT_EQ(app().nagmteen, "");
  expect_main_table("Piano");
}

TEST_F(VoicesTest, QuickSlotLabels) {
  std::array<std::string, 4> labels;
  app().sel_tone = {0, 1, 2, 3};
  app().lang = 1;
  instrument_name_table(app(), labels);
  EXPECT_EQ(labels, (std::array<std::string, 4>{"Piyano", "Gitar", "Qanoon", "Oud"}));

  app().lang = 2;
  instrument_name_table(app(), labels);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(labels[static_cast<size_t>(i)], instrument_at(i)->arabic);

  // Positions -1 and 15 give empty labels without disturbing the valid slots on either side.
  app().sel_tone = {14, -1, 15, 13};
  app().lang = 1;
  instrument_name_table(app(), labels);
  EXPECT_EQ(labels, (std::array<std::string, 4>{"Oud Lp", "", "", "Cello"}));

  // Another language leaves the labels as they are.
  app().lang = 0;
  // With these slots a refill would show the same label four times, so unchanged labels prove that
  // nothing was written.
  app().sel_tone = {0, 0, 0, 0};
  instrument_name_table(app(), labels);
  EXPECT_EQ(labels, (std::array<std::string, 4>{"Oud Lp", "", "", "Cello"}));
}

TEST_F(VoicesTest, InstrumentLine) {
  app().snd = "Piano";
  app().nagmteen = "";
  EXPECT_EQ(instrument_line(app()), "Piano");
  app().nagmteen = "Nay";
  EXPECT_EQ(instrument_line(app()), "Piano+Nay");
}

}  // namespace
}  // namespace mk
