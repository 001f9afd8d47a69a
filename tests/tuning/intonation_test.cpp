// The intonation layer: the default is the identity, every built-in system
// sounds its definition, cents by hand, the reference pitch, the settings and
// the songs that keep their intonation.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "core/key_pitch.h"
#include "core/keyboard.h"
#include "instruments/voices.h"
#include "storage/song_file.h"
#include "tests/support/app_fixture.h"
#include "tests/tuning/system_definitions.h"
#include "tuning/intonation_choice.h"
#include "tuning/tuning.h"
#include "tuning/tuning_systems.h"

namespace mk {
namespace {

using test::cents;
using test::defined;
using test::Expected;

// Each test starts on the main screen of a running app. Most compare two views of a key:
// key_cents, its distance in cents from its equal-tempered place, and the pitch ratio its sound
// holds in the sound layer, turned into cents. Keys 0 to 14 are the white ones from C1 to C3 and
// 15 to 24 the black ones from C#1, so a key's index isn't its semitone.
class IntonationTest : public test::AppTest {
 protected:
  void SetUp() override { start_to_main(); }
  double sound_pitch(int k) { return app().sound().pitch(app().InstroName[k]); }
  // The pitch the last "play" of key k's sound started at.
  double played_pitch(int k) {
    // Stays -1 when the key was never played, which can't pass for a pitch ratio. The loop
    // overwrites p, so the latest matching play wins.
    double p = -1;
    for (const auto& c : host().sound.log())
      if (c.op == "play" && c.name == app().sound().name(app().InstroName[k])) p = c.pitch;
    return p;
  }
};

// Compares doubles with EXPECT_EQ on purpose: the default must hand the keytone through untouched,
// not recompute it from cents, which could differ in the last bits.
TEST_F(IntonationTest, DefaultIsTheKeytoneBitForBit) {
  ASSERT_TRUE(app().intonation.is_default());
  for (int k = 0; k < kKeys; ++k) {
    lower_key(app(), k);
    EXPECT_EQ(key_pitch(app(), k), 0.9715318) << k;
    EXPECT_EQ(sound_pitch(k), 0.9715318) << k;
    raise_key(app(), k);
    EXPECT_EQ(key_pitch(app(), k), 1.0) << k;
    EXPECT_EQ(sound_pitch(k), 1.0) << k;
  }
  // Another system and back: the default again, exactly.
  ASSERT_EQ(choose_intonation(app(), "AEU"), "");
  // E2 is lowered while AEU is in force, so the switch back has to retune a key that is already
  // lowered, as well as the natural D2 (key 8).
  lower_key(app(), 9);
  ASSERT_EQ(choose_intonation(app(), "24-EDO"), "");
  EXPECT_EQ(sound_pitch(9), 0.9715318);
  EXPECT_EQ(sound_pitch(8), 1.0);
  // Not exact: the seven-digit ratio 0.9715318 lies about 0.0003 cents below a true quarter tone.
  EXPECT_NEAR(key_cents(app(), 9), -50, 0.001);
}

TEST_F(IntonationTest, EveryBuiltInSystemSoundsItsDefinition) {
  // The intonation screen's tests count on this number too: they tap row 6 for the first tuning
  // file, after the built-in rows 0 to 5.
  ASSERT_EQ(tuning_systems().size(), 6u);
  for (const TuningSystem& s : tuning_systems()) {
    SCOPED_TRACE(s.name);
    EXPECT_GT(std::string(s.source).size(), 40u) << "each system names its source";
    EXPECT_GT(std::string(s.source_arabic).size(), 40u) << "in Arabic too";
    ASSERT_EQ(choose_intonation(app(), s.name), "");
    apply_maqam(app(), "Ajam", "Do");  // every key natural
    for (int k = 0; k < kKeys; ++k) {
      const Expected e = defined(s.name, class_of_key(k));
      EXPECT_NEAR(key_cents(app(), k), e.natural, 0.01) << "natural key " << k;
      lower_key(app(), k);
      EXPECT_NEAR(key_cents(app(), k), e.lowered, 0.01) << "lowered key " << k;
      EXPECT_NEAR(cents(sound_pitch(k)), e.lowered, 0.01) << "sound of key " << k;
      raise_key(app(), k);
      EXPECT_NEAR(cents(sound_pitch(k)), e.natural, 0.01) << "sound of key " << k;
    }
    // Every preset of every family lowers its degrees to the system's values
    // of the notes as the maqam spells them.
    for (const MaqamPreset& p : maqam_presets()) {
      apply_maqam(app(), p.family, p.root);
      // Turns the root's name into its index for preset_spelling. The search stops only at a
      // match, so every preset's root must be in kMaqamRoots.
      int root = 0;
      while (std::string_view(kMaqamRoots[static_cast<size_t>(root)]) != p.root) ++root;
      int lowered = 0;
      for (int k = 0; k < kKeys; ++k)
        if (app().keytone[k] != 1) {
          ++lowered;
          const int c = class_of_key(k);
          // The spelling decides which value is right: Rast on Si lowers key 24 as A#, not as Bb,
          // and in some systems the two differ by a comma.
          EXPECT_NEAR(cents(sound_pitch(k)), defined(s.name, c, test::preset_spelling(p.family, root, c)).lowered,
                      0.01)
              << p.family << "_" << p.root << " key " << k;
          // Whatever the system's cents, keytone holds just 1 or kQuarterTone, marking a key as
          // natural or lowered; the system's value shows only in the sound's pitch.
          EXPECT_EQ(app().keytone[k], kQuarterTone) << "keytone keeps its meaning";
        } else {
          EXPECT_NEAR(cents(sound_pitch(k)), defined(s.name, class_of_key(k)).natural, 0.01)
              << p.family << "_" << p.root << " natural key " << k;
        }
      // Catches a preset key that stayed natural, which the loop alone would accept through its
      // natural branch.
      EXPECT_EQ(lowered, p.count);
    }
  }
}

// Steps in Holdrian commas between the keys, from the first.
std::vector<long> comma_steps(App& app, const std::vector<int>& keys) {
  std::vector<long> steps;
  // Cents above an equal-tempered C1. Flags count semitones from 1, so D#2 (key 21, flag 16)
  // lowered by Rast on Mi lies at 1500 - 28.30 = 1471.70 cents, which is 65 commas of 22.64.
  auto place = [&](int k) { return key_cents(app, k) + 100.0 * (flag_of_key(k) - 1); };
  for (size_t i = 1; i < keys.size(); ++i) {
    const double commas = (place(keys[i]) - place(keys[i - 1])) / (1200.0 / 53);
    // Checked before rounding, since lround would turn a step that is off the grid into a
    // plausible whole number.
    EXPECT_NEAR(commas, std::round(commas), 1e-6) << "on the 53-comma grid";
    steps.push_back(std::lround(commas));
  }
  return steps;
}

TEST_F(IntonationTest, TransposedRastKeepsItsSyrianStepsIn53Commas) {
  ASSERT_EQ(choose_intonation(app(), "53-comma"), "");
  // The steps add up to 53 commas, one octave, so the eighth key in each list below is the first
  // one's octave.
  const std::vector<long> syrian = {9, 7, 6, 9, 9, 7, 6};
  apply_maqam(app(), "Rast", "Do");
  EXPECT_EQ(comma_steps(app(), {0, 1, 2, 3, 4, 5, 6, 7}), syrian);
  apply_maqam(app(), "Rast", "Mi");  // E F# G#- A B C# D#- E
  // Keys are listed in rising pitch, not by index, because the black keys are numbered after all
  // the white ones.
  EXPECT_EQ(comma_steps(app(), {2, 17, 18, 5, 6, 20, 21, 9}), syrian);
  // 12 commas are 271.70 cents, so the key sounds 28.30 below the tempered D# at 300.
  EXPECT_NEAR(key_cents(app(), 21) + 300, 12 * 1200.0 / 53, 1e-6) << "D# half-flat: 12 commas";
  apply_maqam(app(), "Rast", "Si");  // B C# D#- E F# G# A#- B
  EXPECT_EQ(comma_steps(app(), {6, 20, 21, 9, 22, 23, 24, 13}), syrian);
  EXPECT_NEAR(key_cents(app(), 24) + 1000, 43 * 1200.0 / 53, 1e-6) << "A# half-flat: 43 commas";
  // Turkish practice: the koma one comma down.
  ASSERT_EQ(choose_intonation(app(), "Turkish-53"), "");
  apply_maqam(app(), "Rast", "Sol");  // G A B- C D E F#- G
  // Only the third and seventh degrees move: 9 + 8 + 5 spans the same 22 commas as the Syrian 9 +
  // 7 + 6.
  EXPECT_EQ(comma_steps(app(), {4, 5, 6, 7, 8, 9, 22, 11}), (std::vector<long>{9, 8, 5, 9, 9, 8, 5}));
}

TEST_F(IntonationTest, AKeyLoweredByHandTakesTheMaqamsSpellingElseTheFlat) {
  ASSERT_EQ(choose_intonation(app(), "AEU"), "");
  const double sharp = defined("AEU", 10, Spelling::sharp).lowered, flat = defined("AEU", 10, Spelling::flat).lowered;
  // Without this gap the checks below couldn't tell which spelling was used.
  ASSERT_GT(std::fabs(sharp - flat), 23) << "A# and Bb half-flat lie a comma apart";
  apply_maqam(app(), "Rast", "Si");
  raise_key(app(), 24);
  lower_key(app(), 24);  // Bb2 by hand: the maqam's A#
  EXPECT_NEAR(cents(sound_pitch(24)), sharp, 1e-9);
  apply_maqam(app(), "Rast", "Do");
  lower_key(app(), 24);  // Rast on Do spells no Bb: flat
  EXPECT_NEAR(cents(sound_pitch(24)), flat, 1e-9);
  // In 24-EDO both spellings are the quarter tone itself, bit for bit.
  ASSERT_EQ(choose_intonation(app(), "24-EDO"), "");
  for (const char* root : {"Mi", "Si"}) {
    apply_maqam(app(), "Rast", root);
    for (int k = 0; k < kKeys; ++k) EXPECT_EQ(sound_pitch(k), app().keytone[k]) << root << k;
  }
  EXPECT_EQ(sound_pitch(24), 0.9715318);
}

TEST(FamilyLowering, AFamilyTakesItsOwnLoweredFormsAndTheRestTheToggles) {
  // A made-up system with a different lowering for each family, which the built-in ones don't
  // have. The entry with the empty name is the fallback for families not listed.
  const TuningSystem s{"x", "x", "x", "x", {}, {{{"Rast", -40}, {"Baiati", -55}, {"Sekah", -45}, {"Saba", -60}, {"", -50}}}};
  EXPECT_EQ(family_lowering(s, "Rast"), -40);
  EXPECT_EQ(family_lowering(s, "Saba"), -60);
  EXPECT_EQ(family_lowering(s, "Kurd"), -50) << "families without quarter tones and the toggles";
  EXPECT_EQ(family_lowering(s, ""), -50);
  const Intonation in = system_intonation(s, "Baiati");
  EXPECT_EQ(in.lowered_cents(2), -55);
  EXPECT_TRUE(in.builtin);
  for (const TuningSystem& t : tuning_systems())
    for (const char* f : {"Rast", "Baiati", "Sekah", "Saba", ""})
      EXPECT_NEAR(family_lowering(t, f), defined(t.name, 4).lowered - defined(t.name, 4).natural, 1e-9)
          << t.name << " " << f << ": each source gives one neutral step for every family";
}

TEST_F(IntonationTest, ANewVoiceTableLoadsTheSystemsNaturals) {
  ASSERT_EQ(choose_intonation(app(), "AEU"), "");
  // Lowered before the voices change, so the new table has to take up a tuning already in force.
  lower_key(app(), 2);
  ASSERT_TRUE(select_instrument(app(), 3, false));  // Aud
  EXPECT_NEAR(cents(sound_pitch(5)), defined("AEU", 9).natural, 1e-9) << "A1 at its Pythagorean place";
  // The lowered E sounds lowered when played (and after the toggles' re-apply).
  down(0, 3 + kWhiteKeyWidth * 2 + 40, 650);
  frames(1);
  EXPECT_NEAR(cents(sound_pitch(2)), defined("AEU", 4).lowered, 1e-9);
  up(0);
  frames(1);
}

TEST_F(IntonationTest, TheOctaveShiftKeepsASystemsCents) {
  ASSERT_EQ(choose_intonation(app(), "al-Farabi"), "");
  lower_key(app(), 2);  // E1
  app().ooktafval = 1;
  down(0, 3 + kWhiteKeyWidth * 2 + 40, 650);
  frames(2);  // the note starts, then the bend control drives it
  // One octave up doubles the ratio, which adds 1200 cents on top of the system's own value.
  EXPECT_NEAR(cents(sound_pitch(2)), 1200 + defined("al-Farabi", 4).lowered, 1e-9);
  up(0);
  frames(1);
}

TEST_F(IntonationTest, CentsByHandReferenceAndTheirLimits) {
  ASSERT_EQ(choose_intonation(app(), "53-comma"), "");
  lower_key(app(), 2);  // E1
  lower_key(app(), 9);  // E2
  // The 4 is a pitch class (E), not a key, so both E1 and E2 follow. The cents count from the
  // class's natural: E lies 7.55 above its tempered place here, so -35 puts it at -27.45.
  ASSERT_EQ(set_class_cents(app(), 4, -35), "");
  const double nat_e = defined("53-comma", 4).natural;
  EXPECT_NEAR(cents(sound_pitch(2)), nat_e - 35, 1e-6);
  EXPECT_NEAR(cents(sound_pitch(9)), nat_e - 35, 1e-6);
  EXPECT_NEAR(key_cents(app(), 4), defined("53-comma", 7).natural, 1e-6) << "other classes stay";

  // NaN needs its own case: every ordered comparison with it is false, so a test for "below the
  // minimum or above the maximum" would let it through.
  for (double bad : {-100.5, 101.0, std::nan("")}) EXPECT_NE(set_class_cents(app(), 4, bad), "");
  EXPECT_NE(set_class_cents(app(), 12, 0), "");
  EXPECT_NEAR(cents(sound_pitch(2)), nat_e - 35, 1e-6) << "a refused value changes nothing";

  ASSERT_EQ(set_reference(app(), 445), "");
  // The reference moves all keys alike: 445 against 440 Hz adds about 19.56 cents.
  EXPECT_NEAR(cents(sound_pitch(2)), nat_e - 35 + cents(445 / 440.0), 1e-6);
  EXPECT_NEAR(key_cents(app(), 0), cents(445 / 440.0), 1e-6);
  for (double bad : {414.9, 466.1, std::nan("")}) EXPECT_NE(set_reference(app(), bad), "");
  EXPECT_EQ(app().intonation.reference, 445);

  // A natural by hand: its keys move, and its lowered form with it.
  ASSERT_EQ(set_class_cents(app(), 4, 12, true), "");
  // The lowered form is kept as a distance from the natural, so it follows: 12 - 35 + 19.56 =
  // -3.44 cents.
  EXPECT_NEAR(cents(sound_pitch(2)), 12 - 35 + cents(445 / 440.0), 1e-6);
  EXPECT_NEAR(key_cents(app(), 9), 12 - 35 + cents(445 / 440.0), 1e-6);
  raise_key(app(), 9);
  EXPECT_NEAR(cents(sound_pitch(9)), 12 + cents(445 / 440.0), 1e-6);
  EXPECT_NE(set_class_cents(app(), 4, 120, true), "");

  reset_class_cents(app());
  // The reset brings back the system's own cents but leaves the reference at 445.
  EXPECT_NEAR(cents(sound_pitch(2)), defined("53-comma", 4).lowered + cents(445 / 440.0), 1e-6);
  EXPECT_NE(choose_intonation(app(), "no-such-system"), "");
  EXPECT_EQ(app().intonation.system, "53-comma");
}

TEST_F(IntonationTest, TheChoiceIsKeptInTheSettings) {
  ASSERT_EQ(choose_intonation(app(), "al-Farabi"), "");
  ASSERT_EQ(set_class_cents(app(), 11, -60), "");
  ASSERT_EQ(set_class_cents(app(), 2, -7, true), "");
  ASSERT_EQ(set_reference(app(), 442), "");
  // A new app over the same storage. Nothing was saved explicitly, so each setter must have
  // written its own change.
  make_app();
  start_to_main();
  EXPECT_EQ(app().intonation.system, "al-Farabi");
  EXPECT_EQ(app().intonation.reference, 442);
  EXPECT_EQ(app().intonation.lowered_cents(11), -60);
  EXPECT_EQ(app().intonation.natural_cents(2), -7);
  EXPECT_NEAR(cents(sound_pitch(8)), -7 + cents(442 / 440.0), 1e-6) << "D2 by hand from the start";
  EXPECT_NEAR(cents(sound_pitch(0)), defined("al-Farabi", 0).natural + cents(442 / 440.0), 1e-6)
      << "naturals sound the system from the start";
  lower_key(app(), 13);  // B2
  EXPECT_NEAR(cents(sound_pitch(13)), defined("al-Farabi", 11).natural - 60 + cents(442 / 440.0), 1e-6);
}

TEST_F(IntonationTest, ASongKeepsItsIntonationAcrossARestart) {
  ASSERT_EQ(choose_intonation(app(), "AEU"), "");
  ASSERT_EQ(set_class_cents(app(), 10, -30), "");  // Bb by hand
  ASSERT_EQ(set_class_cents(app(), 7, 4, true), "");  // and the natural G
  for (int k : {2, 9, 19}) lower_key(app(), k);     // E1, E2, Bb1
  // write_song and load find the song by these names; the test later sets only select to open it
  // again.
  app().Name = app().select = "Segah";
  ASSERT_TRUE(write_song(app()));
  // A song with the default intonation, for the other half.
  ASSERT_EQ(choose_intonation(app(), "24-EDO"), "");
  // Clears the hand-set Bb and G, so that only the default is left when the second song is
  // written.
  reset_class_cents(app());
  app().Name = app().select = "Plain";
  ASSERT_TRUE(write_song(app()));
  auto plain = storage().read_text("Plain.ini");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->find("Intonation"), std::string::npos) << "the default writes no extra keys";

  make_app();
  start_to_main();
  // Makes sure the AEU values checked next can come only from the song, not from the settings.
  ASSERT_TRUE(app().intonation.is_default());
  app().select = "Segah";
  load(app());
  const double e = defined("AEU", 4).lowered, bb = defined("AEU", 10).natural - 30;
  EXPECT_NEAR(cents(sound_pitch(2)), e, 1e-4);
  EXPECT_NEAR(cents(sound_pitch(9)), e, 1e-4);
  EXPECT_NEAR(cents(sound_pitch(19)), bb, 1e-4);
  EXPECT_NEAR(cents(sound_pitch(4)), 4, 1e-4);
  // Played, the key starts at that pitch.
  tap(3 + kWhiteKeyWidth * 2 + 40, 650);
  EXPECT_NEAR(cents(played_pitch(2)), e, 1e-4);
  // The main screen's maqam step keeps the song's values.
  app().mkam = "Rast_Do";
  app().goto_screen(screens::main);
  // Enough frames to pass both the maqam's apply at frame 2 and the toggles' re-apply at frame 5,
  // either of which could overwrite the song's tuning.
  frames(6);
  EXPECT_NEAR(cents(sound_pitch(2)), e, 1e-4);

  app().select = "Plain";
  load(app());
  EXPECT_TRUE(app().intonation.is_default());
  lower_key(app(), 2);
  EXPECT_EQ(sound_pitch(2), 0.9715318);
}

TEST_F(IntonationTest, ASongOfTheOlderLayoutOpensWithTheDefault) {
  // Header, 24 flag and ratio pairs (C#1 lowered), one note.
  std::vector<std::string> lines = {"Someone__3", "Old Song", "none", "1/2/2015."};
  // The old layout numbers its pairs by semitone, so pair 2 is C#1, which is key 15 here; E1 (key
  // 2) must stay natural.
  for (int n = 1; n <= 24; ++n) {
    lines.push_back(n == 2 ? "1" : "0");
    lines.push_back(n == 2 ? "0.9715318" : "1");
  }
  lines.insert(lines.end(), {"1", "0.5"});
  storage().write_lines("Old.ini", lines);
  // A different system is set first, so the default seen after loading must come from the load
  // itself.
  ASSERT_EQ(choose_intonation(app(), "AEU"), "");
  app().select = "Old";
  load(app());
  EXPECT_TRUE(app().intonation.is_default());
  EXPECT_EQ(sound_pitch(15), 0.9715318);
  EXPECT_EQ(sound_pitch(2), 1.0);
}

TEST_F(IntonationTest, AStoredIntonationOutOfRangeOpensAsTheDefault) {
  // -500 is beyond the 100 cents allowed either way, and this one value discards the whole
  // section, though its reference is valid. The key's tone is kept. Key2Tone counts by key index,
  // so it means E1.
  storage().write_text("Odd.ini",
                       "[Piano_2.0]\nVersion=v2.0\n[Tone]\nKey2Tone=0.9715318\n[Intonation]\nSystem=x\n"
                       "Reference=440\nLowered E=-500\n");
  app().select = "Odd";
  load(app());
  EXPECT_TRUE(app().intonation.is_default());
  EXPECT_EQ(sound_pitch(2), 0.9715318);
}

}  // namespace
}  // namespace mk
